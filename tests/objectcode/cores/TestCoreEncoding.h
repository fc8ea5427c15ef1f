/* The bytes the test cores write for an instruction, shared with the tests
 * that check the binary code. Never zero, so that padding stands out. */
#ifndef OLVEN_TESTS_OBJECTCODE_TESTCOREENCODING_H
#define OLVEN_TESTS_OBJECTCODE_TESTCOREENCODING_H

#include <stdint.h>

static inline uint8_t TestCoreByte(int32_t address, int32_t k)
{
    return (uint8_t)((((uint32_t)address * 31u + (uint32_t)k * 7u) % 255u) + 1u);
}

/* Environment of the test cores: where to log the calls, the stride to
 * report, and the encoding length to report (default: half the stride). */
#define TEST_CORE_LOG "OLVEN_TEST_CORE_LOG"
#define TEST_CORE_STRIDE "OLVEN_TEST_CORE_STRIDE"
#define TEST_CORE_STRIDE_LATER "OLVEN_TEST_CORE_STRIDE_LATER" /* from the 2nd call of GetSoftICWStride on */
#define TEST_CORE_LENGTH "OLVEN_TEST_CORE_LENGTH"
#define TEST_CORE_DEFAULT_STRIDE 16

#endif
