#pragma once
// "BOOKSHELF": the evolutionary world's memory of good gene sets, a ring of
// SIZE entries into which an interval's winner goes when the target was
// louder than THRESHOLD. The world keeps and reads the shelf itself.

#include "engine/core/CalcObject.h"

namespace MOTION_OBJECTS {

class co_BookShelf : public CalcObject {
public:
    enum Prop : int { kSize, kThreshold };

    co_BookShelf();
    CalcObject* CreateInstance() const override;
    int AllocateOutputs(DSPBuildContext& context) override;
    int BindInputs(DSPBuildContext& context) override;
    int ReleaseDSP() override;
};

} // namespace MOTION_OBJECTS
