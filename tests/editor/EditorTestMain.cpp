/*
 * Passes the command line and a home folder name to runTestsInFreshHome.
 */
#include "TestMain.h"

int main (int argc, char** argv)
{
    return runTestsInFreshHome (argc, argv, "oxal-editor-test-home");
}
