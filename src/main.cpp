// The cabinet program. It takes no options; how it ended is its exit status.
#include "shell/Startup.h"

int main() { return TapwiseMain(); }
