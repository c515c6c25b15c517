// The engine's entry point.
#include "host/process_end.h"
#include "host/startup.h"

int main(int argc, char** argv) { quarix::endProcess(quarix::runEngine(argc, argv)); }
