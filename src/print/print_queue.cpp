#include "print/print_queue.h"

#include <cups/cups.h>
#include <cups/pwg.h>

#include <cerrno>
#include <cstring>

namespace {

constexpr int AnswerLimitMs = 10000;  // the longest a queue may keep Fairlow waiting

cups_dest_t* knownQueue = nullptr;  // the queue looked up at start, with its name
std::string knownQueueName;

bool Accepted(ipp_status_t status) {
    // Every IPP status below 0x0100 is a kind of success.
    return status < IPP_STATUS_REDIRECTION_OTHER_SITE;
}

std::string ShownName(const std::string& queue) {
    return queue == "default" ? "The default print queue" : "Print queue " + queue;
}

cups_dest_t* LookUpQueue(const std::string& queue) {
    return cupsGetNamedDest(CUPS_HTTP_DEFAULT, queue == "default" ? nullptr : queue.c_str(),
                            nullptr);
}

// CUPS measures paper in hundredths of a millimetre.
double PointsOfHundredths(int hundredths) {
    return hundredths * 72.0 / 2540.0;
}

// A paper of the given size; the margins CUPS gives, or a quarter inch where it gives none (a
// borderless paper still keeps the text off its very edge).
PaperSize PaperOf(const cups_size_t& media) {
    PaperSize paper{PointsOfHundredths(media.width), PointsOfHundredths(media.length),
                    PointsOfHundredths(media.left),  PointsOfHundredths(media.right),
                    PointsOfHundredths(media.top),   PointsOfHundredths(media.bottom)};
    if (paper.left + paper.right + paper.top + paper.bottom == 0) {
        const PaperSize plain = A4Paper();
        paper.left = plain.left;
        paper.right = plain.right;
        paper.top = plain.top;
        paper.bottom = plain.bottom;
    }
    return paper;
}

// The queue's default paper: from the media it describes, else (a raw queue describes none)
// from the name of its default media ("media" among its defaults, e.g. "na_letter_8.5x11in"),
// else the locale's paper.
PaperSize QueuePaper(http_t* http, cups_dest_t* dest, cups_dinfo_t* info) {
    cups_size_t media{};
    if (cupsGetDestMediaDefault(http, dest, info, 0, &media) && media.width > 0 && media.length > 0)
        return PaperOf(media);
    const char* name = cupsGetOption("media", dest->num_options, dest->options);
    pwg_media_t* size = nullptr;
    if (name != nullptr) {
        size = pwgMediaForPWG(name);
        if (size == nullptr)
            size = pwgMediaForLegacy(name);
        if (size == nullptr)
            size = pwgMediaForPPD(name);
    }
    if (size == nullptr || size->width <= 0 || size->length <= 0)
        return LocalePaper();
    media = cups_size_t{};
    media.width = size->width;
    media.length = size->length;
    return PaperOf(media);
}

// The message row has room for little more than CUPS's own reason ("Destination "front" is not
// accepting jobs."), which names the queue; ours stands in when CUPS gives none.
JobDelivery Refused(const std::string& queue, const std::string& what) {
    const std::string reason = cupsLastErrorString() != nullptr ? cupsLastErrorString() : "";
    if (reason.empty() || reason == ippErrorString(IPP_STATUS_OK))
        return {false, ShownName(queue) + " " + what};
    return {false, reason};
}

JobDelivery Unreachable(const std::string& queue) {
    return {false, ShownName(queue) + " cannot be reached"};
}

// One connected job: the PDF drawn, the job created, its document sent and closed.
JobDelivery SendOnConnection(http_t* http, cups_dest_t* dest, const std::vector<SheetLines>& sheets,
                             const std::string& title, const std::string& queue) {
    // The queue's details are its first answer; without them no job can be made.
    cups_dinfo_t* info = cupsCopyDestInfo(http, dest);
    if (info == nullptr)
        return Unreachable(queue);
    std::string pdf;
    PdfSink sink;
    sink.memory = &pdf;
    if (DrawPdf(sheets, QueuePaper(http, dest, info), title, sink) != 0) {
        cupsFreeDestInfo(info);
        return {false, std::string("PDF not drawn: ") + std::strerror(sink.error)};
    }
    int jobId = 0;
    const ipp_status_t created =
        cupsCreateDestJob(http, dest, info, &jobId, title.c_str(), 0, nullptr);
    if (!Accepted(created) || jobId <= 0) {
        cupsFreeDestInfo(info);
        return Refused(queue, "refused the job");
    }
    JobDelivery answer{true, ""};
    if (cupsStartDestDocument(http, dest, info, jobId, title.c_str(), CUPS_FORMAT_PDF, 0, nullptr,
                              1) != HTTP_STATUS_CONTINUE)
        answer = Refused(queue, "refused the document");
    else if (cupsWriteRequestData(http, pdf.data(), pdf.size()) != HTTP_STATUS_CONTINUE)
        answer = Refused(queue, "stopped taking the document");
    if (!answer.delivered) {
        cupsFinishDestDocument(http, dest, info);
        cupsCancelDestJob(http, dest, jobId);  // no half job left waiting in the queue
    } else if (!Accepted(cupsFinishDestDocument(http, dest, info))) {
        answer = Refused(queue, "refused the document");
        cupsCancelDestJob(http, dest, jobId);
    }
    cupsFreeDestInfo(info);
    return answer;
}

}  // namespace

bool FindPrintQueue(const std::string& queue, std::string* why) {
    ForgetPrintQueue();
    knownQueue = LookUpQueue(queue);
    if (knownQueue == nullptr) {
        *why = queue == "default" ? "CUPS has no default print queue"
                                  : "print queue " + queue + " is not known to CUPS";
        return false;
    }
    knownQueueName = queue;
    return true;
}

JobDelivery SendSheetsToQueue(const std::vector<SheetLines>& sheets, const std::string& title,
                              const std::string& queue) {
    cups_dest_t* dest = queue == knownQueueName ? knownQueue : nullptr;
    cups_dest_t* lookedUp = nullptr;
    if (dest == nullptr) {
        lookedUp = LookUpQueue(queue);
        dest = lookedUp;
    }
    if (dest == nullptr)
        return {false, ShownName(queue) + " is not known to CUPS"};
    char resource[1024];
    http_t* http = cupsConnectDest(dest, CUPS_DEST_FLAGS_NONE, AnswerLimitMs, nullptr, resource,
                                   sizeof resource, nullptr, nullptr);
    JobDelivery answer;
    if (http == nullptr) {
        answer = Unreachable(queue);
    } else {
        // No answer within the limit breaks off the request (there is no timeout handler).
        httpSetTimeout(http, AnswerLimitMs / 1000.0, nullptr, nullptr);
        answer = SendOnConnection(http, dest, sheets, title, queue);
        httpClose(http);
    }
    if (lookedUp != nullptr)
        cupsFreeDests(1, lookedUp);
    return answer;
}

void ForgetPrintQueue() {
    if (knownQueue != nullptr)
        cupsFreeDests(1, knownQueue);
    knownQueue = nullptr;
    knownQueueName.clear();
}
