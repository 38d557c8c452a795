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
 *  200  a receipt is open                   225  a null pointer was passed
 *  999  an internal exception was caught
 *
 * Text is single-byte Windows-1250 in both directions.
 *
 * Ports: Port n (1..255) is "COM" n. On POSIX systems its device is the value
 * of the environment variable KOLTA_COM<n> (for example KOLTA_COM3=/dev/ttyUSB0)
 * when set, else /dev/ttyS<n-1>. The variable is read at every open.
 *
 * Threads: the library keeps one connection for the process. Calls from several
 * threads are serialised by one library-wide lock. ClosePort and
 * CommunicationEnd first release a byte transfer another thread is waiting on
 * (that call then fails with 20 or 21 at once), then take the lock.
 *
 * Output text buffers of the p-functions have no size parameter: give room
 * for the longest answer (messages 622 bytes with the terminator, device
 * names 34).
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
 * is waiting on is released first. Returns 0, or 999.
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
 * over 512; 225 a NULL buffer; 999.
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
 * both directions, waits until the printer has finished printing, and
 * identifies the model. The port is remembered: after a failure, later calls
 * reopen it by themselves.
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
 * daily report due; 109 no paper; 113 no tax rates; 200 a receipt is open;
 * 237 euro change due; 242, 243 (SARO E family refusals without a text);
 * exchange errors; 999.
 */
KOLTA_API int32_t KOLTA_CALL ReceiptConditions(void);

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

} /* extern "C" */
#endif

#endif /* KOLTADR_H */
