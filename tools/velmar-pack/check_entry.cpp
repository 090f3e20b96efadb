// velmar-check's entry point, as a function of velmar-pack.
#include "embedded_tools.h"
#define main velmarCheckMain
#include "../velmar-check/main.cpp"
#undef main
