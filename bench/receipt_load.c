/*
 * One receipt of a given number of items, through the public interface, for
 * counting what the driver costs per byte (see receipt_syscalls): connects,
 * opens a receipt, sells the items, closes it and ends the communication.
 *
 *   KOLTA_COM1=/tmp/kolta-com1 ./kolta-receipt-load ITEMS [port]
 *
 * Exits 0 when every call succeeded, otherwise 1 with the failing call on
 * standard error.
 */
#include <stdio.h>
#include <stdlib.h>

#include "koltadr.h"

static int Check(const char *what, int32_t code) {
    if (code != 0)
        fprintf(stderr, "kolta-receipt-load: %s returned %d\n", what, (int)code);
    return code == 0;
}

int main(int argc, char **argv) {
    if (argc < 2) {
        fprintf(stderr, "usage: kolta-receipt-load ITEMS [port]\n");
        return 2;
    }
    const int items = atoi(argv[1]);
    const uint8_t port = (uint8_t)(argc > 2 ? atoi(argv[2]) : 1);
    if (items < 0) {
        fprintf(stderr, "kolta-receipt-load: ITEMS must be 0 or more\n");
        return 2;
    }
    if (!Check("CommunicationInit", CommunicationInit(port, 115200, 5)))
        return 1;
    int ok = Check("ReceiptBegin", ReceiptBegin());
    for (int i = 0; ok && i < items; ++i) {
        uint32_t value = 0;
        ok = Check("pReceiptItem", pReceiptItem(1, "Chleb razowy 500g", 1, 0, 1000, 3, "szt",
                                                450, &value, 2));
    }
    if (ok)
        ok = Check("ReceiptEnd", ReceiptEnd(0));
    CommunicationEnd();
    return ok ? 0 : 1;
}
