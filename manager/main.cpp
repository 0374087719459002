/*
 * Passes the command line to RunManager, whose result becomes the exit status.
 */
#include "manager/modMain.h"

int main(int argc, char** argv) {
    return cronsage::RunManager(argc, argv);
}
