/* Plain C99: the public header compiles as C and the library exports what it declares. */
#include <stdio.h>
#include <string.h>

#include "koltadr.h"

int main(void) {
    char buffer[622];
    int failures = 0;

    if (pErrMessage(24, buffer) != 0 || strcmp(buffer, "NAK na sekwencj\xea steruj\xb9" "c\xb9.") != 0) {
        printf("pErrMessage(24) gave \"%s\"\n", buffer);
        failures++;
    }
    if (pErrMessage(0, buffer) != 0 || buffer[0] != '\0') {
        printf("pErrMessage(0) is not empty\n");
        failures++;
    }
    if (pErrMessage(1, NULL) != 225) {
        printf("pErrMessage with NULL did not return 225\n");
        failures++;
    }
    printf("%d passed, %d failed\n", 3 - failures, failures);
    return failures == 0 ? 0 : 1;
}
