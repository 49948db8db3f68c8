/* Compiles the plug-in interface headers alone, as C: every layout assertion
 * in them must hold for the target this file is built for. */
#include "connection_plugin_abi.h"
#include "graphics_plugin_abi.h"
#include "menu_plugin_abi.h"

int main(void) { return 0; }
