/*
 * koltadr.h - driver library for KOLTA fiscal printers (libkoltadr).
 *
 * The printer hangs on a serial port and is driven by escape sequences. This
 * library opens the port, talks the printer's protocol and returns a result
 * code from every function: 0 for success, otherwise a number whose Polish
 * message ErrMessage/pErrMessage give. Codes callers commonly test:
 *
 *    2  the serial device does not exist     5  the port is in use or refused
 *   20  a byte could not be sent (time-out)  21  no answer byte (time-out)
 *   23  invalid answer from the printer      24  the printer answered NAK
 *  109  no paper                            114  no port number to open
 *  200  a receipt is open                   215  an argument out of range
 *  225  a null pointer was passed           999  an internal exception
 *
 * Arguments a function refuses (215 and the other codes it names) are refused
 * before anything is sent to the printer.
 *
 * Text is single-byte Windows-1250 in both directions.
 *
 * Ports: Port n (1..255) is "COM" n. On POSIX systems its device is the value
 * of the environment variable KOLTA_COM<n> (for example KOLTA_COM3=/dev/ttyUSB0)
 * when set, else /dev/ttyS<n-1>. The variable is read at every open. Set it:
 * /dev/ttyS0 is often the system console or a port with nothing on it.
 *
 * Trace: KOLTA_TRACE=1 in the environment writes one line per exchange with
 * the printer (time, function, command, result, bytes in hex) to standard
 * error; KOLTA_TRACE=<file> appends the lines to that file. See koltadr(3).
 *
 * Threads: the library keeps one connection for the process. Calls from several
 * threads are serialised by one library-wide lock. ClosePort and
 * CommunicationEnd first release a byte transfer another thread is waiting on
 * (that call then fails with 20 or 21 at once), then take the lock.
 *
 * A failed line: when the printer hangs up (switched off and on, a cable
 * pulled, an emulator restarted) or the port reports an I/O or line error,
 * the call that meets it fails with 20 or 21, and the next call opens the
 * port again by itself, as the communication had it, keeping the printer's
 * identification and an open receipt (2, 5 or 31 while the port will not
 * open). After ClosePort or CommunicationEnd has begun, no call opens the
 * port by itself until the program opens it again (OpenPort,
 * CommunicationInit): calls fail with 114 or 20 meanwhile.
 *
 * Output text buffers of the p-functions have no size parameter: give room
 * for the longest answer, terminator included: messages 622 bytes, device
 * names 34, clock 15, totals 14, unique number 12, version and author 256.
 *
 * Models: the printer's type (see pDeviceName) decides what a receipt may
 * carry. The ORVIK II, SARO, SARO F and unknown devices take packages,
 * subtotals and payments; every model takes the extra lines.
 */
#ifndef KOLTADR_H
#define KOLTADR_H

#include <stdint.h>

#if defined(_WIN32) && !defined(_WIN64)
#define KOLTA_CALL __stdcall
#else
#define KOLTA_CALL
#endif

#if defined(_WIN32)
#define KOLTA_API __declspec(dllexport)
#else
#define KOLTA_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
#include <string>
extern "C" {
#endif

/* ---- Port and raw exchange ------------------------------------------------ */

/*
 * Opens serial port Port (1..255) at BaudRate bit/s (9600, 19200, 28800,
 * 38400, 57600 or 115200), 8 data bits, even parity, one stop bit, output
 * held by CTS. Each byte written waits at most WriteTimeoutSec seconds (0: no
 * limit), each byte read at most ReadTimeoutSec (0: only what has arrived).
 * Returns 0; 5 when a port is already open or the device is held by another
 * program; 2 when the device does not exist; 6 when it is not a serial device;
 * 31 for another open failure; 999 on an internal exception.
 */
KOLTA_API int32_t KOLTA_CALL OpenPort(uint8_t Port, uint32_t BaudRate, uint16_t WriteTimeoutSec,
                                      uint16_t ReadTimeoutSec);

/*
 * Closes the port. Harmless when no port is open. A transfer another thread
 * is waiting on is released first, and no call opens the port by itself
 * until the program opens it again. Returns 0, or 999.
 */
KOLTA_API int32_t KOLTA_CALL ClosePort(void);

/*
 * One raw exchange with the printer on a port opened by OpenPort or
 * CommunicationInit: sends ESC and Command, reads AnswerLen answer bytes
 * (an acknowledgement 6 first, which the data bytes then overwrite from
 * index 0), then sends DataLen bytes of Data.
 * Answer: 512 bytes, written when AnswerLen > 0; must not be NULL then.
 * Data: 512 bytes, must not be NULL.
 * Returns 0; 20 a byte was not sent; 21 an answer byte did not come; 23 an
 * unknown first answer byte; 24 NAK; 26 the printer answered 200; 101 the
 * service jumper is in service position; 201 no receipt begun; 215 DataLen
 * outside 0..512 or AnswerLen outside 0..255; 225 a NULL buffer; 999.
 *
 * Example: the device version that pReceiptItem's Wersja wants, on every
 * model, after CommunicationInit. Command 255 answers the model's first
 * identification byte; only the printers answering 18 or 44 know command 254,
 * whose second data byte is the version (older models of those families
 * refuse it with NAK). The other models have no version: 0.
 *
 *     static int32_t ReadDeviceVersion(int32_t *Wersja)
 *     {
 *         uint8_t answer[512];
 *         const uint8_t data[512] = {0};
 *         int32_t code;
 *
 *         *Wersja = 0;
 *         code = RSSequence(255, 2, 0, answer, data);
 *         if (code != 0)
 *             return code;
 *         if (answer[0] != 18 && answer[0] != 44)
 *             return 0;
 *         code = RSSequence(254, 4, 0, answer, data);
 *         if (code == 24)
 *             return 0;
 *         if (code != 0)
 *             return code;
 *         *Wersja = answer[1];
 *         return 0;
 *     }
 */
KOLTA_API int32_t KOLTA_CALL RSSequence(uint8_t Command, int32_t AnswerLen, int32_t DataLen,
                                        uint8_t *Answer, const uint8_t *Data);

/* ---- Messages ------------------------------------------------------------- */

/*
 * Copies the Polish message of result code Code, zero-terminated, into
 * Buffer (room for 622 bytes). Code 0 gives an empty text; an unknown code
 * "Nieznany błąd (prawdopodobnie systemowy)".
 * Returns 0; 225 when Buffer is NULL (nothing written); 999.
 */
KOLTA_API int32_t KOLTA_CALL pErrMessage(int32_t Code, char *Buffer);

/* ---- Connection ----------------------------------------------------------- */

/*
 * Opens port Port at BaudRate bit/s with Timeout seconds for every byte in
 * both directions, ends a receipt left open on the printer (not recorded:
 * ReceiptCancel then answers 0 for a receipt the program had open), waits
 * until the printer has finished printing, and identifies the model. The
 * port is remembered: after a failed initialisation later calls run it again
 * by themselves, and after a failed line they reopen the port (see the top
 * of this file).
 * Returns 0; the codes of OpenPort; 20, 21, 23 from the exchanges; 102, 103,
 * 109 from the print wait; 999.
 */
KOLTA_API int32_t KOLTA_CALL CommunicationInit(uint8_t Port, int32_t BaudRate, int32_t Timeout);

/*
 * Closes the communication. Afterwards every operation answers 114 until the
 * next CommunicationInit. A transfer another thread is waiting on is
 * released first. Returns 0, or 999.
 */
KOLTA_API int32_t KOLTA_CALL CommunicationEnd(void);

/*
 * Copies the model name of the connected printer into Buffer (room for 34
 * bytes), e.g. "QZ300A 5-stawkowa", "Nowa drukarka fiskalna" (SARO),
 * "NIEZNANE" (SARO E family and unknown types).
 * Returns 0; 225 when Buffer is NULL; 114 after CommunicationEnd; 999.
 */
KOLTA_API int32_t KOLTA_CALL pDeviceName(char *Buffer);

/* ---- Print supervision ---------------------------------------------------- */

/*
 * Mode 1: checks that the printer may print (a stopped print is resumed).
 * Mode 0: waits until the printer has finished printing; DeviceType is the
 * model's type (7 and 8 are watched without status 148 in this mode).
 * Returns 0; 102 no link to the printer controller; 103 printer failure;
 * 109 no paper; 114; 200 (a resume during a receipt); exchange errors; 999.
 */
KOLTA_API int32_t KOLTA_CALL PrintControl(int32_t Mode, uint8_t DeviceType);

/*
 * Resumes a print stopped for lack of paper (after the paper was loaded)
 * and waits until it is done. Returns 0; 109 still no paper; 102; 103;
 * 200 a receipt is open; exchange errors; 999.
 */
KOLTA_API int32_t KOLTA_CALL PrintResume(void);

/*
 * Checks whether a fiscal receipt may be begun. Returns 0; 100 no
 * manufacturer data; 101 service jumper; 102; 103; 104 no user data; 105
 * fiscal module read-only; 106 no customer display; 107 CMOS erased; 108
 * daily report due; 109 no paper; 113 no tax rates (a rates read that failed
 * returns its own exchange error instead); 200 a receipt is open; 237 euro
 * change due; 242, 243 (SARO E family refusals without a text); exchange
 * errors; 999.
 */
KOLTA_API int32_t KOLTA_CALL ReceiptConditions(void);

/* ---- Receipts ------------------------------------------------------------- */

/*
 * A receipt: ReceiptBegin, any number of pReceiptItem (and, on the ORVIK II
 * and SARO printers, PackageItem and PrintSubtotal), optionally pFillPayment
 * and pFillLines, then ReceiptEnd; or ReceiptCancel at any point after
 * ReceiptBegin. Money amounts are unsigned 32-bit integers in the printer's
 * money unit (grosze). While a receipt is open most other operations answer
 * 200. An item operation that finds that the printer has cancelled the
 * receipt returns 210 and the receipt is over (not recorded).
 *
 * Was the sale recorded? The one rule, whatever went wrong on the line:
 *
 *   ReceiptEnd  0      the receipt is closed into the fiscal memory and
 *                      printed. The driver confirms the close by the
 *                      printer's receipt counter, so 0 comes also when the
 *                      close's own answer was lost, and never for an
 *                      acknowledgement the printer did not mean.
 *               other  call ReceiptCancel, and go by its answer:
 *   ReceiptCancel 0    the sale is NOT recorded: the receipt was still open
 *                      and is now cancelled, or the printer had already
 *                      given it up. It may be issued again.
 *                 201  the sale IS recorded ("Paragon nierozpoczęty.": the
 *                      printer closed the receipt into its fiscal memory):
 *                      never issue it again. If ReceiptEnd gave 109 or 112,
 *                      load paper and finish the printout with PrintResume.
 *                 other  the printer cannot be reached yet (20, 21, 23: the
 *                      answer is not known), or it refused to cancel (24):
 *                      call ReceiptCancel again (see "A failed line" above).
 *
 * The driver answers from what the printer says, its receipt counter and its
 * receipt state, not from its own bookkeeping. Until ReceiptCancel has told
 * the outcome of a failed ReceiptEnd, ReceiptBegin and the operations that
 * refuse to run during a receipt answer 200: a new receipt never begins over
 * one whose outcome is unknown. An item, PackageItem or PrintSubtotal in that
 * time asks the printer and answers 201 (recorded) or 210 (not recorded; the
 * receipt is cancelled); ReceiptEnd called again answers 0 once the printer
 * confirms the receipt, 210 when it has not recorded it.
 */

/*
 * Opens a receipt after checking that the printer can issue one, and reads
 * its receipt counter, by which the end is judged. A receipt the printer
 * still holds open from before (a begin whose answer was lost, a program
 * that stopped mid-receipt) refuses the begin: it is cancelled and the begin
 * tried once more.
 * Returns 0; 200 a receipt is already open, or a failed end waits for
 * ReceiptCancel (nothing is sent); 100 to 109 and 113 from the printer's
 * state (see ReceiptConditions); 114; exchange errors; 999.
 *
 * Example: one receipt, paid in cash with change given back, and a line of
 * thanks under it (ReadDeviceVersion is the example at RSSequence).
 *
 *     static int32_t SellBread(void)
 *     {
 *         uint32_t value = 0;
 *         int32_t wersja = 0, free_lines = 0, code;
 *
 *         code = ReadDeviceVersion(&wersja);
 *         if (code == 0)
 *             code = ReceiptBegin();
 *         if (code != 0)
 *             return code;
 *         code = pReceiptItem(1, "Chleb razowy 500 g", 1, 0, 2, 0, "szt", 450, &value, wersja);
 *         if (code == 0)
 *             code = pFillPayment(1, "GOTOWKA", 1000, 100);
 *         if (code == 0)
 *             code = pFillLines(0, "Dziekujemy za zakupy!", &free_lines);
 *         if (code != 0) {
 *             ReceiptCancel();
 *             return code;
 *         }
 *         code = ReceiptEnd(0);
 *         if (code != 0 && ReceiptCancel() == 201)
 *             code = 0;
 *         return code;
 *     }
 *
 * Here value is 0 on the way in, so the driver computes the item's value
 * (2 x 4,50 = 9,00) and returns it there; 10,00 is paid and 1,00 given back.
 * A ReceiptEnd other than 0 asks ReceiptCancel what became of the receipt:
 * 201 says the printer recorded it after all, so the sale is done and must
 * not be issued again (see "Was the sale recorded?" above; a real program
 * also loads paper and calls PrintResume after a 109).
 */
KOLTA_API int32_t KOLTA_CALL ReceiptBegin(void);

/*
 * The number of significant characters ("%", ",", ".", "/", digits, letters,
 * "\" and the Polish letters) among the first 28 characters of Nazwa
 * (zero-terminated, must not be NULL). An article name needs at least 5 on
 * ORVIK II and SARO printers and at least 10 on the others.
 * Returns the count (0..28), not a result code; 225 when Nazwa is NULL; 999.
 */
KOLTA_API int32_t KOLTA_CALL pCharsInArticleName(const char *Nazwa);

/*
 * Adds an item to the open receipt.
 * Typ: 1 a sale, anything else a void (its value is taken off the receipt).
 * Nazwa: article name (NULL counts as empty), cut or padded to 28 or 40
 *   characters by the printer's model; needs 5 or 10 significant characters
 *   (see pCharsInArticleName) among those sent, and no control byte (below
 *   32: line feed, tab, ESC...) among them. The Polish letters of
 *   Windows-1250 are no control bytes.
 * Stawka: the rate 1..7 (A..G); 1..4 or 7 on the 5-rate QZ300 printers.
 * Komunikat: 0..7, the number of one of the printer's item messages, sent
 *   with the item as the digit '0' + Komunikat; which text a number prints
 *   is set in the printer's firmware. 0 is the usual choice (the service
 *   tool's sample receipt sends it).
 * Ilosc: quantity in units of 10^-MP, 1..999999 (1..9999999 on ORVIK II and
 *   SARO printers). MP: decimal places of Ilosc, 0..4.
 * Jedn: unit, its first 4 characters up to a zero byte, without control
 *   bytes (NULL counts as empty). Cena: unit price, 1..999999999.
 * Wartosc: must not be NULL. In: the item's value, or 0 to have it computed
 *   as Ilosc x Cena / 10^MP, an exact half rounded up; out: the value sent.
 *   A given value is sent as it is even when it differs from the computed one.
 * Wersja: the device version byte of the identification (see the example
 *   ReadDeviceVersion at RSSequence). Only the SARO looks at it: below 2 it
 *   takes 28-character names, from 2 on 40. The QZ300A, ORVIK I and ORVIK II
 *   take 28, the other models 40, whatever Wersja is.
 * The printer does not confirm items, so arguments out of range are refused
 * before anything is sent.
 * Returns 0; 201 no receipt open (also one that a failed end left recorded);
 * 202 too few significant characters; 203 Stawka; 204 Komunikat; 205 Ilosc;
 * 206 MP; 207 a control byte in Jedn; 208 Cena; 215 a control byte in Nazwa;
 * 227 a value (computed or given) over 999999999; 210 the printer cancelled
 * the receipt; 225 when Wartosc is NULL; 114; exchange errors; 999.
 */
KOLTA_API int32_t KOLTA_CALL pReceiptItem(int32_t Typ, const char *Nazwa, int32_t Stawka,
                                          int32_t Komunikat, uint32_t Ilosc, int32_t MP,
                                          const char *Jedn, uint32_t Cena, uint32_t *Wartosc,
                                          int32_t Wersja);

/*
 * A package line (ORVIK II and SARO printers). Param: 0 " S", 1 " Z",
 * 2 "-S", 3 "-Z"; Pole1, Pole2: their low 16 bits are sent; Pole3: 32 bits.
 * Returns 0; 201 no receipt open; 213 not on this printer; 214 Param out of
 * range; 210; 21 the printer did not confirm; 24 it refused; 114; exchange
 * errors; 999.
 */
KOLTA_API int32_t KOLTA_CALL PackageItem(int32_t Param, int32_t Pole1, int32_t Pole2,
                                         int32_t Pole3);

/*
 * Prints the subtotal (ORVIK II and SARO printers).
 * Returns 0; 201 no receipt open; 213 not on this printer; 114; exchange
 * errors; 999.
 */
KOLTA_API int32_t KOLTA_CALL PrintSubtotal(void);

/*
 * Closes the receipt: a discount of Rabat percent on the whole receipt
 * (1..99; any other value gives no discount, each rate's total less the
 * discount rounded to the unit, an exact half down), the waiting payments
 * (ORVIK II and SARO printers; kept on the others) and extra lines in slot
 * order, then the close, confirmed by the printer's receipt counter; waits
 * until the receipt is printed. A payment or line that was sent is freed;
 * what a failure stopped still waits.
 * Returns 0 when the receipt is recorded and printed, and when the printer
 * drops a receipt without items (nothing was sold). Anything else: call
 * ReceiptCancel (see above). Among them: 201 no receipt open; 24 the printer
 * refused the close; 210 the printer cancelled the receipt; 23 an
 * acknowledgement of a close that did not happen; 102, 103, 109 from the
 * printout of a recorded receipt; 114; exchange errors; 999.
 */
KOLTA_API int32_t KOLTA_CALL ReceiptEnd(int32_t Rabat);

/*
 * Cancels the open receipt, or tells what became of one whose ReceiptEnd
 * failed (see above), and waits until the printer is done.
 * Returns 0 the sale is not recorded (the receipt is cancelled, or the
 * printer had given it up); 201 no receipt open: after a failed ReceiptEnd,
 * the printer recorded it; 24 the printer refused to cancel a receipt with
 * items (it stays open); 114; exchange errors (the outcome is not known yet:
 * call again); 999. A cancelled receipt's printout that stops shows at the
 * next ReceiptBegin.
 */
KOLTA_API int32_t KOLTA_CALL ReceiptCancel(void);

/*
 * The sum of the printer's seven per-rate totals as decimal digits into Suma
 * (must not be NULL, room for 14 bytes; emptied first).
 * Returns 0; 200 a receipt is open; 224 the printer keeps no totals (only
 * ORVIK II, ORVIK F and SARO printers do); 113 no tax rates; 225 when Suma is
 * NULL; 114; exchange errors; 999.
 */
KOLTA_API int32_t KOLTA_CALL pReadTotal(char *Suma);

/*
 * One per-rate total as decimal digits into Suma (must not be NULL, room for
 * 14 bytes; left as it was unless 0 is returned). Litera (must not be NULL):
 * "A".."G" for one rate, "+" for the sum of all seven.
 * Returns 0; 200; 224; 226 the rate is not defined; 223 Litera is none of
 * these; 225 a NULL pointer; 114; exchange errors; 999.
 */
KOLTA_API int32_t KOLTA_CALL pReadSelTotal(const char *Litera, char *Suma);

/* ---- Payments and extra lines --------------------------------------------- */

/*
 * These only fill the driver's slots; nothing is sent until ReceiptEnd.
 * Opening the communication empties them, ReceiptCancel does not.
 *
 * Payments are printed by the ORVIK II, SARO, SARO F and unknown devices
 * (types 3, 7, 8, 9). On every other model pFillPayment still returns 0, and
 * ReceiptEnd neither sends nor frees the payments and returns as it would
 * without them: they wait in their slots until ErasePayments or the next
 * CommunicationInit. Extra lines are printed by every model.
 */

/*
 * Fills payment slot Numer (1..4) with the name of the form of payment
 * Nazwa (cut or padded to 13 characters, no control byte among those kept;
 * NULL counts as empty), the amount paid in it Kwota1 and the change given
 * back in it Kwota2, both in grosze and not negative, replacing what the
 * slot held. Slots go out in slot order, each printed with its amounts.
 * Returns 0; 215 Numer out of range, a negative amount or a control byte in
 * the name (the slot is left as it was); 999.
 */
KOLTA_API int32_t KOLTA_CALL pFillPayment(int32_t Numer, const char *Nazwa, int32_t Kwota1,
                                          int32_t Kwota2);

/*
 * Adds an extra line to be printed under the receipt, after its payments.
 * Rodzaj: 0..15, the kind of the line, sent before its text as the character
 *   '0' + Rodzaj; how a kind is printed (its font, its place) is set in the
 *   printer's firmware. 0 is the plain line the examples use.
 * Tekst: the line, at most 253 characters kept, up to a zero byte; no
 *   control byte (below 32: line feed, ESC...). NULL counts as empty.
 * Wolne (must not be NULL) receives the number of line slots still free
 * after this one (6 in all).
 * Returns 0; 215 Rodzaj out of range or a control byte in Tekst (Wolne not
 * changed); 216 all six slots are taken (Wolne 0); 225 when Wolne is NULL;
 * 999.
 */
KOLTA_API int32_t KOLTA_CALL pFillLines(int32_t Rodzaj, const char *Tekst, int32_t *Wolne);

/* Frees the four payment slots. Returns 0, or 999. */
KOLTA_API int32_t KOLTA_CALL ErasePayments(void);

/* Frees the six line slots. Returns 0, or 999. */
KOLTA_API int32_t KOLTA_CALL EraseLines(void);

/* ---- Tax rates ------------------------------------------------------------ */

/*
 * Rate values are hundredths of a percent: 0..9999 (2300 is 23.00 %), 10000
 * exempt ("ZWOLNIONA"), 25500 not in use ("REZERWA").
 */

/*
 * Reads the printer's rates. Liczba receives the number of rates it keeps
 * (7, 6 or 4), A..G the rates; those beyond Liczba are left as they were.
 * All pointers must not be NULL.
 * Returns 0; 200 a receipt is open; 225 a NULL pointer; 114; exchange
 * errors; 999.
 */
KOLTA_API int32_t KOLTA_CALL ReadVAT(int32_t *Liczba, uint32_t *A, uint32_t *B, uint32_t *C,
                                     uint32_t *D, uint32_t *E, uint32_t *F, uint32_t *G);

/*
 * Writes the rates A..G (as many as the printer keeps; Liczba, which must
 * not be NULL, receives that number), waits for the printout and reads them
 * back. The 5-rate QZ300 printers keep whole percents only.
 * Returns 0; 218 receipts were issued since the last daily report (nothing
 * written); 217 the printer holds other rates than those given; 215 a rate
 * to be written is none of the values above (nothing written); 200 a
 * receipt is open; 102, 103, 109; 225; 114; exchange errors; 999.
 */
KOLTA_API int32_t KOLTA_CALL SetVAT(int32_t *Liczba, uint32_t A, uint32_t B, uint32_t C,
                                    uint32_t D, uint32_t E, uint32_t F, uint32_t G);

/* ---- Reports -------------------------------------------------------------- */

/*
 * The daily fiscal report; it closes the day. With Zerowy 0 (and always on
 * the models that cannot print an empty one) it refuses when nothing was
 * sold since the last daily report.
 * Returns 0; 211 no sales since the last daily report; 200 a receipt is
 * open; 102, 103, 109 (the printer); 114; exchange errors; 999.
 */
KOLTA_API int32_t KOLTA_CALL DailyReport(int32_t Zerowy);

/*
 * The periodic report from Rok1-Miesiac1-Dzien1 to Rok2-Miesiac2-Dzien2
 * (two-digit years, 20YY; equal dates are a one-day period), detailed when
 * Szczegolowy is 1, short when 0. The printer may take long: the port is
 * reopened with a 90-second read time-out for it and put back afterwards.
 * Returns 0; 215 a value out of range (Szczegolowy 0 or 1, Rok 0..99,
 * Miesiac 1..12, Dzien 1..31; nothing sent); 219 the period ends before it
 * begins (nothing sent); 220 no reports in the period; 221 bad numbers; 222
 * month not finished; 200; 102, 103, 109; 114; exchange errors; 999.
 */
KOLTA_API int32_t KOLTA_CALL PeriodReport(int32_t Szczegolowy, int32_t Rok1, int32_t Miesiac1,
                                          int32_t Dzien1, int32_t Rok2, int32_t Miesiac2,
                                          int32_t Dzien2);

/*
 * The monthly report of Rok (two digits, 0..99) and Miesiac (1..12),
 * detailed when Szczegolowy is 1, short when 0. Returns the codes of
 * PeriodReport (219 when the printer finds the month wrong); 224 on a model
 * that has no such report (only ORVIK II, ORVIK F, SARO, SARO F and other
 * devices have).
 */
KOLTA_API int32_t KOLTA_CALL MonthlyReport(int32_t Szczegolowy, int32_t Rok, int32_t Miesiac);

/*
 * The periodic report of daily reports numbered Od to Do. Returns the codes
 * of MonthlyReport.
 */
KOLTA_API int32_t KOLTA_CALL NumberReport(int32_t Szczegolowy, int32_t Od, int32_t Do);

/* The report of locked article names. Returns 0; 200; 102, 103, 109; 114;
 * exchange errors; 999. */
KOLTA_API int32_t KOLTA_CALL LockedArticlesReport(void);

/* The printer status report. Returns the codes of LockedArticlesReport. */
KOLTA_API int32_t KOLTA_CALL PrinterStatusReport(void);

/* ---- Clock, counters and identity ------------------------------------------ */

/*
 * The printer's clock as "YY.MM.DD;hh:mm" into Buffer (room for 15 bytes).
 * Returns 0; 23 a corrupt clock answer; 200; 225 NULL Buffer; 114; exchange
 * errors; 999.
 */
KOLTA_API int32_t KOLTA_CALL pReadClock(char *Buffer);

/*
 * Receipts issued since the last daily report into *Numer (must not be
 * NULL). Returns 0; 200; 225; 114; exchange errors; 999.
 */
KOLTA_API int32_t KOLTA_CALL ReceiptNumber(int32_t *Numer);

/* The number of the last daily report into *Numer (must not be NULL).
 * Returns the codes of ReceiptNumber. */
KOLTA_API int32_t KOLTA_CALL DailyReportNumber(int32_t *Numer);

/*
 * The printer's unique number, 11 characters without a space, into Buffer
 * (room for 12 bytes). Returns 0; 200; 225 NULL Buffer; 114; exchange
 * errors (24 from printers that have none); 999.
 */
KOLTA_API int32_t KOLTA_CALL pReadUniqueNumber(char *Buffer);

/* Feeds Wiersze lines of paper. Returns 0; 200; 114; exchange errors; 999. */
KOLTA_API int32_t KOLTA_CALL WriteLineFeed(uint8_t Wiersze);

/* Opens cash drawer DrawerNumber (1..3); allowed during a receipt.
 * Returns 0; 114 no port to open (whatever the number); 212 another number
 * (nothing sent); exchange errors; 999. */
KOLTA_API int32_t KOLTA_CALL OpenDrawer(int32_t DrawerNumber);

/* The driver's version, "10.00", into Buffer (room for 256 bytes).
 * Returns 0; 225 NULL Buffer. */
KOLTA_API int32_t KOLTA_CALL pDllVersion(char *Buffer);

/* The driver's one-line author text into Buffer (room for 256 bytes).
 * Returns 0; 225 NULL Buffer. */
KOLTA_API int32_t KOLTA_CALL pDllAuthor(char *Buffer);

#ifdef __cplusplus
} /* extern "C" */

/* The same operations with C++ strings (callers built with the same standard library). */
extern "C" {

/* The message of Code into Text (emptied first). Returns 0, or 999. */
KOLTA_API int32_t KOLTA_CALL ErrMessage(int32_t Code, std::string &Text);

/* The model name (emptied first), e.g. "KOLTA SARO", "INNE URZĄDZENIE" (in
 * Windows-1250). Returns 0; 114 after CommunicationEnd; codes of the
 * reopening; 999. */
KOLTA_API int32_t KOLTA_CALL DeviceName(std::string &Name);

/* The count of significant characters among the first 28 of Nazwa (see
 * pCharsInArticleName). Returns the count; 999. */
KOLTA_API int32_t KOLTA_CALL CharsInArticleName(const std::string &Nazwa);

/* pReceiptItem with strings; Wartosc in and out as there. Returns the same
 * codes, without 225. */
KOLTA_API int32_t KOLTA_CALL ReceiptItem(int32_t Typ, const std::string &Nazwa, int32_t Stawka,
                                         int32_t Komunikat, uint32_t Ilosc, int32_t MP,
                                         const std::string &Jedn, uint32_t Cena,
                                         uint32_t &Wartosc, int32_t Wersja);

/* The sum of the seven per-rate totals into Suma (emptied first). Returns
 * the codes of pReadTotal, without 225. */
KOLTA_API int32_t KOLTA_CALL ReadTotal(std::string &Suma);

/* One per-rate total ("A".."G") or their sum ("+") into Suma (left as it was
 * unless 0 is returned). Returns the codes of pReadSelTotal, without 225. */
KOLTA_API int32_t KOLTA_CALL ReadSelTotal(const std::string &Litera, std::string &Suma);

/* pFillPayment with a string (a zero byte in Nazwa is a control byte).
 * Returns 0; 215; 999. */
KOLTA_API int32_t KOLTA_CALL FillPayment(int32_t Numer, const std::string &Nazwa, int32_t Kwota1,
                                         int32_t Kwota2);

/* pFillLines with a string. Returns 0; 215; 216; 999. */
KOLTA_API int32_t KOLTA_CALL FillLines(int32_t Rodzaj, const std::string &Tekst, int32_t &Wolne);

/* The clock: Data "20YY.MM.DD", Czas "hh:mm" (with ":ss" on the models that
 * keep seconds); both emptied first. Returns the codes of pReadClock, without 225. */
KOLTA_API int32_t KOLTA_CALL ReadClock(std::string &Data, std::string &Czas);

/* The register number into Kasa and the operator code (two characters) into
 * Kod. Returns 0; 23 a corrupt answer; 200; 114; exchange errors; 999. */
KOLTA_API int32_t KOLTA_CALL PrinterNumber(int32_t &Kasa, std::string &Kod);

/* The unique number: 3 characters, a space and 10 (or, from printers that
 * only know the shorter form, 8) characters. Returns the codes of
 * pReadUniqueNumber, without 225. */
KOLTA_API int32_t KOLTA_CALL ReadUniqueNumber(std::string &Numer);

/* "10.00". Returns 0. */
KOLTA_API int32_t KOLTA_CALL DllVersion(std::string &Text);

/* The driver's one-line author text. Returns 0. */
KOLTA_API int32_t KOLTA_CALL DllAuthor(std::string &Text);

} /* extern "C" */
#endif

#endif /* KOLTADR_H */
