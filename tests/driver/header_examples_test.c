/*
 * The examples of koltadr.h, compiled as a point-of-sale program would
 * compile them and run against a printer: the device version, then a receipt.
 *
 *   header_examples_test PORT EXPECTED_VERSION
 */
#include <stdio.h>
#include <stdlib.h>

#include "koltadr.h"

#include "header_examples.inc"

int main(int argc, char **argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: %s PORT EXPECTED_VERSION\n", argv[0]);
        return 2;
    }
    const uint8_t port = (uint8_t)atoi(argv[1]);
    const int32_t expected = atoi(argv[2]);
    int32_t wersja = -1;
    int32_t code = CommunicationInit(port, 9600, 5);
    if (code != 0) {
        printf("CommunicationInit: %d\n", code);
        return 1;
    }
    code = ReadDeviceVersion(&wersja);
    if (code != 0 || wersja != expected) {
        printf("ReadDeviceVersion: %d, version %d where %d was expected\n", code, wersja, expected);
        return 1;
    }
    code = SellBread();
    if (code != 0) {
        printf("SellBread: %d\n", code);
        return 1;
    }
    CommunicationEnd();
    printf("version %d, receipt printed\n", wersja);
    return 0;
}
