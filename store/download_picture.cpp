#include "store/download_picture.h"

// Transfers are not wired in yet: there is never anything to send.
int download_picture() { return -1; }
