#include "ui/print_destination.h"

PrintDestinationSetting PrintDestination;

// Placeholders until the PDF drawing and the CUPS queue are in: every job stays in the printer
// file, and a queue or folder is refused at start.
JobDelivery DeliverJob(const PrintJob&) {
    return {false, "PDF printing is not built yet"};
}

bool CheckPrintDestination(std::string* why) {
    if (PrintDestination.way == PrintWay::PrinterFile)
        return true;
    *why = "PDF printing is not built yet";
    return false;
}

bool RenderPrinterFileAsPdf(const std::string&, const std::string&, std::string* why) {
    *why = "PDF printing is not built yet";
    return false;
}

void ReleasePdfLibraries() {}
