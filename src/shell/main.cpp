#include "host_options.h"
#include "run_app.h"

int main() { return sorvane::shell::run_app(sorvane::shell::installed_options()); }
