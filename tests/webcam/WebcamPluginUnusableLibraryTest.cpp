// The plug-in in a program whose folder holds no usable escapi.so: either
// none at all, or one that lacks an entry point.
#include "WebcamPluginApi.h"

#include <vector>

TEST(WebcamPluginWithoutUsableLibrary, OpenFailsAndThePluginStaysClosed)
{
    const WebcamPluginApi& api = WebcamPluginApi::Get();
    ASSERT_NE(api.Do, nullptr);

    EXPECT_EQ(api.OpenCamera(4, 4), -1);
    EXPECT_EQ(api.OpenCamera(4, 4), -1);  // not "already open"

    std::vector<float> sum(16, -1.0f);
    EXPECT_EQ(api.Do(1, sum.data(), nullptr, nullptr, nullptr), -1);
    EXPECT_EQ(sum, std::vector<float>(16, -1.0f));
    EXPECT_EQ(api.Close(), 0);
}
