#include "driver/program.h"

int main() { return torvisk::run_session(); }
