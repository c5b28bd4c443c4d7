/*
 * Passes the process arguments to Main, whose result becomes the exit status.
 */
#include "app/app.h"

int main(int argc, char** argv) { return fc::app::Main(argc, argv); }
