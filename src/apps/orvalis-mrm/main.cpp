// orvalis-mrm: the method generation without windows, for scripted and headless use.

#include "Commands.h"

int main(int argc, char** argv) { return orvalis_mrm::runProgram(argc, argv); }
