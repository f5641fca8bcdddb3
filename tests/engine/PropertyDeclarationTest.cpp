// A class's property indices follow its declarations: a declaration that
// does not take the next index is refused where it is written.

#include "engine/core/CalcObject.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Declares INPUT, GAIN and OUTPUT with the indices it is given.
class Declared : public CalcObject {
public:
    Declared(int input, int gain, int output)
    {
        AddProp(input, kPropFloat, kRoleInput, L"INPUT");
        AddPropFloatDefault(gain, kPropFloat, kRoleParameter4, L"GAIN", Between(0.0f, 1.0f), 0.5f);
        AddProp(output, kPropFloat, kRoleOutput, L"OUTPUT");
    }
    CalcObject* CreateInstance() const override { return nullptr; }
    int AllocateOutputs(DSPBuildContext&) override { return 0; }
    int BindInputs(DSPBuildContext&) override { return 0; }
    int ReleaseDSP() override { return 0; }
};

TEST(PropertyDeclaration, IndicesInDeclarationOrderAreTaken)
{
    const Declared object(0, 1, 2);
    ASSERT_EQ(object.GetPropCount(), 3);
    EXPECT_EQ(object.GetProp(1).name, L"GAIN");
    EXPECT_EQ(object.GetFloat(1), 0.5f);
}

TEST(PropertyDeclaration, AnIndexOutOfOrderIsRefused)
{
    struct Case {
        const char* what;
        int input, gain, output;
    };
    const Case cases[] = {
        {"two swapped", 0, 2, 1},
        {"one repeated", 0, 1, 1},
        {"one skipped", 0, 1, 3},
        {"counted from 1", 1, 2, 3},
        {"a default declared out of order", 0, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_THROW(Declared(c.input, c.gain, c.output), std::logic_error);
    }
}

} // namespace
