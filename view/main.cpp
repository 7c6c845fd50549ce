#include <iostream>
#include <string>
#include <vector>

#include "view/RunView.h"

int main(int argc, char** argv) {
    return orbitrelle::RunView(std::vector<std::string>(argv + 1, argv + argc), std::cerr);
}
