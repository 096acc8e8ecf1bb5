// Rounding money to cents the way the store's documents always have: print
// with two decimals (rounding to nearest) and read the text back.
#pragma once

// round2(x): x printed as "%.2f" and read back.  Locale-independent.  Values
// too large to carry cents (and infinities or NaN) come back unchanged.
double round2(double x);
