#include "TestMain.h"

int main (int argc, char** argv)
{
    // The preset model posts jobs to the message thread; this thread is it.
    return runTestsInFreshHome (argc, argv, "oxal-editor-test-home");
}
