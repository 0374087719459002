// CronsageSvc: the scheduling service.
#include "service/modService.h"

int main(int argc, char** argv) {
    return cronsage::Main(argc, argv);
}
