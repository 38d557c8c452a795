/*
 * A point-of-sale program in miniature: connects to the printer on COM1 (see
 * KOLTA_COM1), shows which model answers and whether a receipt may be begun.
 *
 *   KOLTA_COM1=/tmp/kolta-com1 ./kolta-demo [port]
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "koltadr.h"

/* The driver speaks Windows-1250; a Linux terminal wants UTF-8. */
static const unsigned short kHigh[128] = {
    0x20AC, 0, 0x201A, 0, 0x201E, 0x2026, 0x2020, 0x2021, 0, 0x2030, 0x0160, 0x2039, 0x015A,
    0x0164, 0x017D, 0x0179, 0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0,
    0x2122, 0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A, 0x00A0, 0x02C7, 0x02D8, 0x0141,
    0x00A4, 0x0104, 0x00A6, 0x00A7, 0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE,
    0x017B, 0x00B0, 0x00B1, 0x02DB, 0x0142, 0x00B4, 0x00B5, 0x00B6, 0x00B7, 0x00B8, 0x0105,
    0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C, 0x0154, 0x00C1, 0x00C2, 0x0102, 0x00C4,
    0x0139, 0x0106, 0x00C7, 0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E,
    0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7, 0x0158, 0x016E, 0x00DA,
    0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF, 0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A,
    0x0107, 0x00E7, 0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F, 0x0111,
    0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7, 0x0159, 0x016F, 0x00FA, 0x0171,
    0x00FC, 0x00FD, 0x0163, 0x02D9};

static void PrintCp1250(const char *label, const char *text) {
    printf("%s", label);
    for (const unsigned char *p = (const unsigned char *)text; *p; ++p) {
        unsigned cp = *p < 0x80 ? *p : kHigh[*p - 0x80];
        if (cp == 0)
            cp = '?';
        if (*p == '\r')
            cp = '\n';
        if (cp < 0x80) {
            putchar((int)cp);
        } else if (cp < 0x800) {
            putchar((int)(0xC0 | (cp >> 6)));
            putchar((int)(0x80 | (cp & 0x3F)));
        } else {
            putchar((int)(0xE0 | (cp >> 12)));
            putchar((int)(0x80 | ((cp >> 6) & 0x3F)));
            putchar((int)(0x80 | (cp & 0x3F)));
        }
    }
    putchar('\n');
}

static int Report(const char *what, int32_t code) {
    char message[622];
    pErrMessage(code, message);
    printf("%-22s %d ", what, code);
    PrintCp1250(code == 0 ? "(OK)" : "", message);
    return code;
}

int main(int argc, char **argv) {
    uint8_t port = (uint8_t)(argc > 1 ? atoi(argv[1]) : 1);
    char name[34];

    if (Report("CommunicationInit", CommunicationInit(port, 9600, 5)) != 0)
        return 1;
    if (Report("pDeviceName", pDeviceName(name)) != 0)
        return 1;
    PrintCp1250("Printer model:         ", name);
    Report("ReceiptConditions", ReceiptConditions());

    Report("CommunicationEnd", CommunicationEnd());
    return 0;
}
