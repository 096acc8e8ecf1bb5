// The operator's rule files and the amounts of an order, with no door, screen
// or caller in sight, so the operator tool links them on their own:
//
//   rule_files.h, handling.h, weight.h, breaks.h   QMART.STD, QMART.WGT and
//                    QMART.PNT read into values; lines.h and scramble.h the
//                    scrambled lines; numbers.h their number columns
//   text_form.h      the readable text forms the operator tool writes and dumps
//   amounts.h        subtotal, price break, taxes, handling and shipping
//   amounts_config.h the amount settings taken from QMART.CNF
//   amounts_request.h one amount asked for by a document token
//   amounts_round.h  rounding money to cents
//
// May use settings/ and platform/ only.
#pragma once

#include "rules/amounts.h"
#include "rules/amounts_config.h"
#include "rules/amounts_request.h"
#include "rules/amounts_round.h"
#include "rules/breaks.h"
#include "rules/handling.h"
#include "rules/rule_files.h"
#include "rules/text_form.h"
#include "rules/weight.h"
