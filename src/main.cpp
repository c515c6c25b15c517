// The engine's entry point.
#include "host/startup.h"

int main(int argc, char** argv) { return quarix::runEngine(argc, argv); }
