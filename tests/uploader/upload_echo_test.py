"""wiredrop end to end on a line that echoes everything it gets back, as a
modem with echo on and a board that echoes typed answers do; the board is a
PCBoard 14.5."""

from harness import finish
from upload_success_test import successful_run

successful_run(debug=False, echo=True)
finish()
