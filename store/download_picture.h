// The item prompt's picture download.
#pragma once

// Asks for an item number and sends its picture.  0 when the download
// dialogue ran (the list starts again), -1 when there was nothing to send.
int download_picture();
