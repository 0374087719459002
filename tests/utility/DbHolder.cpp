// Test helper: holds the database of the app folder given as its argument
// open, as the manager or the service would, until its input ends.
#include "shared/clsDBConnection.h"

#include <iostream>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    cronsage::clsDBConnection db(argv[1]);
    cronsage::Recordset rs;
    if (!db.rsQuery(rs, "SELECT * FROM Settings")) return 1;
    std::cout << "open" << std::endl;
    std::string line;
    while (std::getline(std::cin, line)) {
    }
    return 0;
}
