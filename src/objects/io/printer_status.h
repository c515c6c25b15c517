#pragma once
// The status text scripts know for a print queue, from what the print
// server says of the queue and its jobs.

#include <string>

#include "platform/printers.h"

namespace quarix {

// "PRINTER_STATUS_..." for the first flag the queue's reasons give, else
// "JOB_STATUS_..." for the first printing job in trouble, else "Ready".
std::string printerStatusText(const platform::PrinterFacts& facts);

}  // namespace quarix
