// velmar-preview's entry point, as a function of velmar-pack.
#include "embedded_tools.h"
#define main velmarPreviewMain
#include "../velmar-preview/main.cpp"
#undef main
