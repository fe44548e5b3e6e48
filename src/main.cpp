/*
 * Hands argc, argv and appMain to runHost and exits with its result.
 */
#include "app/app_entry.h"
#include "host/host_main.h"

int main(int argc, char** argv) {
    return ks::runHost(argc, argv, &ks::appMain);
}
