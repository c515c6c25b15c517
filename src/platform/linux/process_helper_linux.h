#pragma once
// The process helper's Linux half.

#include "support/process_info.h"

namespace quarix::platform {

class ProcessHelperDelegate_linux : public ProcessHelper::ProcessHelperDelegate {
public:
  uint32_t currentProcessId() override;
};

}  // namespace quarix::platform
