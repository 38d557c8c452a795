/*
 * A point-of-sale program in miniature: connects to the printer on COM1 (see
 * KOLTA_COM1), shows which model answers and whether a receipt may be begun,
 * sets the tax rates when the printer has none, prints a receipt, reads the
 * clock and the counters and ends the day with the daily report.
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

static int failures = 0;

/* Prints the outcome of a call and counts the failures; returns the code. */
static int Report(const char *what, int32_t code) {
    char message[622];
    pErrMessage(code, message);
    printf("%-22s %3d  ", what, code);
    if (code == 0) {
        printf("ok\n");
    } else {
        ++failures;
        PrintCp1250("FAILED: ", message);
    }
    return code;
}

/* A code the demo expects at this point: not a failure. */
static void Expected(const char *what, int32_t code, const char *meaning) {
    printf("%-22s %3d  expected: %s\n", what, code, meaning);
}

/* The rates A..G: 23 %, 8 %, 5 %, 0 %, not in use, not in use, exempt. */
static int SetRates(void) {
    int32_t count = 0;
    uint32_t r[7] = {0, 0, 0, 0, 0, 0, 0};
    int32_t code = ReadVAT(&count, &r[0], &r[1], &r[2], &r[3], &r[4], &r[5], &r[6]);
    if (Report("ReadVAT", code) != 0)
        return code;
    code = Report("SetVAT", SetVAT(&count, 2300, 800, 500, 0, 25500, 25500, 10000));
    if (code != 0)
        return code;
    if (Report("ReadVAT", ReadVAT(&count, &r[0], &r[1], &r[2], &r[3], &r[4], &r[5], &r[6])) != 0)
        return 1;
    printf("Rates in the printer:  ");
    for (int i = 0; i < count; ++i)
        printf(" %c=%u", 'A' + i, (unsigned)r[i]);
    printf("\n");
    return 0;
}

/* One receipt: three sales (one with a Polish name), one void, a discount,
 * two payments and an extra line. Names and texts are Windows-1250. */
static int PrintReceipt(uint8_t version) {
    uint32_t value = 0;
    if (Report("ReceiptBegin", ReceiptBegin()) != 0)
        return 1;
    value = 0;
    Report("pReceiptItem", pReceiptItem(1, "Chleb razowy 500g", 2, 0, 1000, 3, "szt", 450,
                                        &value, (int32_t)version));
    value = 0;
    /* "Żółty ser Gouda" */
    Report("pReceiptItem", pReceiptItem(1, "\xAF\xF3\xB3ty ser Gouda", 1, 0, 350, 3, "kg", 3200,
                                        &value, (int32_t)version));
    value = 0;
    Report("pReceiptItem", pReceiptItem(1, "Woda mineralna 1,5l", 1, 0, 2000, 3, "szt", 199,
                                        &value, (int32_t)version));
    value = 0;
    Report("pReceiptItem (void)", pReceiptItem(0, "Woda mineralna 1,5l", 1, 0, 1000, 3, "szt", 199,
                                               &value, (int32_t)version));
    Report("pFillPayment", pFillPayment(1, "GOTOWKA", 1000, 0));
    Report("pFillPayment", pFillPayment(2, "KARTA", 680, 0));
    int32_t free_lines = 0;
    Report("pFillLines", pFillLines(0, "Dziekujemy za zakupy!", &free_lines));
    return Report("ReceiptEnd (5 %)", ReceiptEnd(5));
}

int main(int argc, char **argv) {
    uint8_t port = (uint8_t)(argc > 1 ? atoi(argv[1]) : 1);
    char name[34];

    if (Report("CommunicationInit", CommunicationInit(port, 9600, 5)) != 0)
        return 1;
    if (Report("pDeviceName", pDeviceName(name)) != 0)
        return 1;
    PrintCp1250("Printer model:         ", name);

    /* A printer fresh from the factory has no tax rates: 113 until they are set. */
    int32_t code = ReceiptConditions();
    if (code == 113) {
        Expected("ReceiptConditions", code, "no tax rates in the printer yet, setting them");
        if (SetRates() != 0)
            return 1;
        code = ReceiptConditions();
    }
    if (Report("ReceiptConditions", code) != 0)
        return 1;

    /* The device version goes with every item: the identification reads it
     * (as the example in koltadr.h does). Only the printers whose first
     * identification byte is 18 or 44 tell a version, with command 254. */
    uint8_t answer[512];
    uint8_t data[512] = {0};
    uint8_t version = 0;
    if (RSSequence(255, 2, 0, answer, data) == 0 && (answer[0] == 18 || answer[0] == 44) &&
        RSSequence(254, 4, 0, answer, data) == 0)
        version = answer[1];
    if (PrintReceipt(version) != 0)
        return 1;

    char text[256];
    int32_t number = 0;
    if (Report("pReadClock", pReadClock(text)) == 0)
        PrintCp1250("Printer clock:         ", text);
    if (Report("ReceiptNumber", ReceiptNumber(&number)) == 0)
        printf("Receipts today:         %d\n", number);
    if (Report("DailyReport", DailyReport(0)) != 0)
        return 1;
    if (Report("DailyReportNumber", DailyReportNumber(&number)) == 0)
        printf("Daily report number:    %d\n", number);

    Report("CommunicationEnd", CommunicationEnd());
    if (failures > 0) {
        printf("%d call(s) failed.\n", failures);
        return 1;
    }
    printf("Every call succeeded: the receipt and the daily report are printed.\n");
    return 0;
}
