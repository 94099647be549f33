// The main function of every test program.

#include "support/test_data.h"

#include <gmock/gmock.h>

#ifdef _WIN32
#include <windows.h>
#endif

int main(int argc, char** argv) {
#ifdef _WIN32
    // The runner removes the run's folder however the run ends, and with it the temporary files that
    // the program and the module make there.
    if (const std::optional<std::string> folder = tessaly::test::RunFolder()) {
        SetEnvironmentVariableA("TMP", folder->c_str());
        SetEnvironmentVariableA("TEMP", folder->c_str());
    }
#endif
    testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
