// The recording driver of tests/db, linked into this folder's tests too:
// the Oracle sequence statements of the generator list are checked through it.
#include "db/support_recordingdriver.cpp"
