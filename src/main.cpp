// main.cpp: the process entry; everything it does is KalcModule::Main's.
#include "interp/kalcmod.h"

int main(int argc, char** argv) { return KalcModule::Main(argc, argv); }
