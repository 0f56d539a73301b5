#include "print/print_queue.h"

#include <cups/cups.h>
#include <cups/pwg.h>
#include <strings.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

int QueueAnswerLimitMs = 10000;
int QueueJobLimitMs = 30000;

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t DocumentChunk = 16 * 1024;  // bytes of the PDF handed to libcups at once

// A destination that is a printer of its own, kept from the start for cupsConnectDest; null
// for a queue of the server, which is asked afresh for every job.
cups_dest_t* ownPrinter = nullptr;
std::string ownPrinterName;

std::string ShownName(const std::string& queue) {
    return queue == "default" ? "The default print queue" : "Print queue " + queue;
}

bool Succeeded(ipp_status_t status) {
    // Every IPP status below 0x0100 is a kind of success.
    return status < IPP_STATUS_REDIRECTION_OTHER_SITE;
}

// ---- Time ----

// The whole delivery has one deadline; no single answer is waited for longer than the limit.
struct Deadline {
    Clock::time_point end;
};

int MillisecondsLeft(const Deadline& deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline.end - Clock::now());
    return static_cast<int>(std::clamp<long long>(left.count(), 0, QueueAnswerLimitMs));
}

// The next answer on the connection is waited for no longer than the deadline allows. With no
// timeout handler, libcups breaks the request off when the time is up.
bool AllowNextAnswer(http_t* http, const Deadline& deadline) {
    const int left = MillisecondsLeft(deadline);
    if (left <= 0)
        return false;
    httpSetTimeout(http, left / 1000.0, nullptr, nullptr);
    return true;
}

// ---- The server ----

http_t* ConnectToServer(const Deadline& deadline) {
    const int left = MillisecondsLeft(deadline);
    if (left <= 0)
        return nullptr;
    http_t* http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                                left, nullptr);
    if (http != nullptr)
        AllowNextAnswer(http, deadline);
    return http;
}

// The user's choice of queue and options, as lp reads them: the queue named, or for "default"
// LPDEST, then PRINTER, then the default of the user's lpoptions file, then the machine's;
// then (empty here) the server's default. The options are the machine's lpoptions for the
// queue with the user's on top. The files are read directly: libcups's own look-up asks the
// server with waits of its own, which a server that stopped answering makes minutes long.
struct QueueChoice {
    std::string name;
    int optionCount = 0;
    cups_option_t* options = nullptr;
};

void FreeChoice(QueueChoice& choice) {
    cupsFreeOptions(choice.optionCount, choice.options);
    choice.optionCount = 0;
    choice.options = nullptr;
}

std::vector<std::string> LpoptionsFiles() {
    const char* root = std::getenv("CUPS_SERVERROOT");
    std::vector<std::string> files{std::string(root != nullptr ? root : "/etc/cups") +
                                   "/lpoptions"};
    if (const char* home = std::getenv("HOME"))
        files.push_back(std::string(home) + "/.cups/lpoptions");
    return files;
}

// Reads one lpoptions file: its default queue into *defaultName, the queue's options added.
void ReadLpoptions(const std::string& path, const std::string& queue, std::string* defaultName,
                   QueueChoice& choice) {
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string kind, name;
        words >> kind >> name;
        const bool isDefault = strcasecmp(kind.c_str(), "Default") == 0;
        if (!isDefault && strcasecmp(kind.c_str(), "Dest") != 0)
            continue;
        if (isDefault && defaultName != nullptr)
            *defaultName = name;
        if (name != queue)
            continue;
        std::string rest;
        std::getline(words, rest);
        choice.optionCount = cupsParseOptions(rest.c_str(), choice.optionCount, &choice.options);
    }
}

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

// The queue's name ("" for the server's default, to be asked) and the user's options.
QueueChoice ChooseQueue(const std::string& queue) {
    QueueChoice choice;
    choice.name = queue;
    if (queue == "default") {
        choice.name = Environment("LPDEST");
        if (choice.name.empty())
            choice.name = Environment("PRINTER");
        if (choice.name.empty()) {
            for (const std::string& file : LpoptionsFiles()) {
                std::string named;
                QueueChoice unused;
                ReadLpoptions(file, "", &named, unused);
                FreeChoice(unused);
                if (!named.empty())
                    choice.name = named;
            }
        }
    }
    return choice;
}

void AddUserOptions(QueueChoice& choice) {
    for (const std::string& file : LpoptionsFiles())
        ReadLpoptions(file, choice.name, nullptr, choice);
}

// Where requests about a destination go: the connection, the printer's URI and the resource
// the requests are posted to.
struct Target {
    http_t* http = nullptr;
    std::string uri;
    std::string resource;
};

Target ServerTarget(http_t* http, const std::string& name) {
    char uri[1024];
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(),
                     "/printers/%s", name.c_str());
    return {http, uri, "/printers/" + name};
}

ipp_t* RequestFor(ipp_op_t operation, const Target& target) {
    ipp_t* request = ippNewRequest(operation);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr,
                 target.uri.c_str());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
                 cupsUser());
    return request;
}

// The answer to a request, or null when none came in time or it was no success.
ipp_t* Ask(const Target& target, ipp_t* request, const Deadline& deadline) {
    if (!AllowNextAnswer(target.http, deadline)) {
        ippDelete(request);
        return nullptr;
    }
    ipp_t* answer = cupsDoRequest(target.http, request, target.resource.c_str());
    if (answer != nullptr && !Succeeded(ippGetStatusCode(answer))) {
        ippDelete(answer);
        return nullptr;
    }
    return answer;
}

// ---- What the queue says of itself ----

struct QueueState {
    bool answered = false;
    bool unknown = false;  // the server answered that it has no such queue
    bool accepting = true;
    bool stopped = false;
    std::string message;  // the queue's own reason: why it refuses or is stopped
    PaperSize paper;
};

const char* TextOf(ipp_t* answer, const char* name) {
    ipp_attribute_t* attribute = ippFindAttribute(answer, name, IPP_TAG_ZERO);
    return attribute != nullptr ? ippGetString(attribute, 0, nullptr) : nullptr;
}

// CUPS measures paper in hundredths of a millimetre.
double PointsOfHundredths(int hundredths) {
    return hundredths * 72.0 / 2540.0;
}

// A paper of that size, with the margins given, or a quarter inch where none is given (a
// borderless paper still keeps the text off its very edge).
PaperSize PaperOf(int width, int length, int left, int right, int top, int bottom) {
    PaperSize paper{PointsOfHundredths(width), PointsOfHundredths(length),
                    PointsOfHundredths(left),  PointsOfHundredths(right),
                    PointsOfHundredths(top),   PointsOfHundredths(bottom)};
    if (left + right + top + bottom == 0) {
        const PaperSize plain = A4Paper();
        paper.left = plain.left;
        paper.right = plain.right;
        paper.top = plain.top;
        paper.bottom = plain.bottom;
    }
    return paper;
}

// A paper named as CUPS names media ("iso_a4_210x297mm", "A4", "na_letter_8.5x11in").
bool PaperOfName(const char* name, PaperSize* paper) {
    if (name == nullptr)
        return false;
    pwg_media_t* size = pwgMediaForPWG(name);
    if (size == nullptr)
        size = pwgMediaForLegacy(name);
    if (size == nullptr)
        size = pwgMediaForPPD(name);
    if (size == nullptr || size->width <= 0 || size->length <= 0)
        return false;
    *paper = PaperOf(size->width, size->length, 0, 0, 0, 0);
    return true;
}

int WholeOf(ipp_t* collection, const char* name) {
    ipp_attribute_t* attribute = ippFindAttribute(collection, name, IPP_TAG_INTEGER);
    return attribute != nullptr ? ippGetInteger(attribute, 0) : 0;
}

// The paper of the queue's media-col-default, with its margins.
bool PaperOfCollection(ipp_t* answer, PaperSize* paper) {
    ipp_attribute_t* media =
        ippFindAttribute(answer, "media-col-default", IPP_TAG_BEGIN_COLLECTION);
    ipp_t* collection = media != nullptr ? ippGetCollection(media, 0) : nullptr;
    ipp_attribute_t* size =
        collection != nullptr ? ippFindAttribute(collection, "media-size", IPP_TAG_BEGIN_COLLECTION)
                              : nullptr;
    ipp_t* dimensions = size != nullptr ? ippGetCollection(size, 0) : nullptr;
    if (dimensions == nullptr)
        return false;
    const int width = WholeOf(dimensions, "x-dimension");
    const int length = WholeOf(dimensions, "y-dimension");
    if (width <= 0 || length <= 0)
        return false;
    *paper =
        PaperOf(width, length, WholeOf(collection, "media-left-margin"),
                WholeOf(collection, "media-right-margin"), WholeOf(collection, "media-top-margin"),
                WholeOf(collection, "media-bottom-margin"));
    return true;
}

// The paper the job goes on, as lp's job would: the user's own "media" for the queue first,
// then the queue's default media (by name, then by its size), else the locale's paper.
PaperSize PaperFor(const QueueChoice& choice, ipp_t* answer) {
    PaperSize paper;
    const char* chosen = cupsGetOption("media", choice.optionCount, choice.options);
    if (PaperOfName(chosen, &paper))
        return paper;
    PaperSize withMargins;
    const bool collection = answer != nullptr && PaperOfCollection(answer, &withMargins);
    if (answer != nullptr && PaperOfName(TextOf(answer, "media-default"), &paper)) {
        // The collection's margins belong to the same paper only when its size is the same
        // (a PPD gives A4 in whole points, so "the same" is to within a point); the size is
        // the named paper's own.
        if (collection && std::abs(withMargins.width - paper.width) < 1 &&
            std::abs(withMargins.height - paper.height) < 1 &&
            withMargins.left + withMargins.right + withMargins.top + withMargins.bottom > 0) {
            withMargins.width = paper.width;
            withMargins.height = paper.height;
            return withMargins;
        }
        return paper;
    }
    if (collection)
        return withMargins;
    return LocalePaper();
}

QueueState AskQueueState(const Target& target, const QueueChoice& choice,
                         const Deadline& deadline) {
    static const char* const wanted[] = {"printer-state", "printer-state-message",
                                         "printer-is-accepting-jobs", "media-default",
                                         "media-col-default"};
    ipp_t* request = RequestFor(IPP_OP_GET_PRINTER_ATTRIBUTES, target);
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                  static_cast<int>(std::size(wanted)), nullptr, wanted);
    ipp_t* answer = Ask(target, request, deadline);
    QueueState state;
    state.answered = answer != nullptr;
    state.unknown = answer == nullptr && cupsLastError() == IPP_STATUS_ERROR_NOT_FOUND;
    if (answer != nullptr) {
        ipp_attribute_t* accepting =
            ippFindAttribute(answer, "printer-is-accepting-jobs", IPP_TAG_BOOLEAN);
        state.accepting = accepting == nullptr || ippGetBoolean(accepting, 0) != 0;
        ipp_attribute_t* printerState = ippFindAttribute(answer, "printer-state", IPP_TAG_ENUM);
        state.stopped =
            printerState != nullptr && ippGetInteger(printerState, 0) == IPP_PSTATE_STOPPED;
        if (const char* message = TextOf(answer, "printer-state-message"))
            state.message = message;
    }
    state.paper = PaperFor(choice, answer);
    ippDelete(answer);
    return state;
}

// ---- The job ----

JobDelivery Unreachable(const std::string& queue) {
    return {false, ShownName(queue) + " cannot be reached", ""};
}

// A job that the queue would not take: the queue's own reason when it gives one, else CUPS's
// words ("Destination "front" is not accepting jobs."), which name the queue. "Rejecting Jobs"
// is what CUPS says for a queue closed without a reason.
JobDelivery Refused(const std::string& queue, const QueueState& state) {
    if (!state.accepting && !state.message.empty() && state.message != "Rejecting Jobs")
        return {false, queue + " is not accepting jobs: " + state.message, ""};
    const char* reason = cupsLastErrorString();
    if (reason == nullptr || *reason == '\0' ||
        std::strcmp(reason, ippErrorString(IPP_STATUS_OK)) == 0)
        return {false, ShownName(queue) + " refused the job", ""};
    return {false, reason, ""};
}

int CreateJob(const Target& target, const QueueChoice& choice, const std::string& title,
              const Deadline& deadline) {
    ipp_t* request = RequestFor(IPP_OP_CREATE_JOB, target);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "job-name", nullptr, title.c_str());
    // The user's options for the queue go with the job, as lp sends them.
    cupsEncodeOptions2(request, choice.optionCount, choice.options, IPP_TAG_OPERATION);
    cupsEncodeOptions2(request, choice.optionCount, choice.options, IPP_TAG_JOB);
    ipp_t* answer = Ask(target, request, deadline);
    ipp_attribute_t* id =
        answer != nullptr ? ippFindAttribute(answer, "job-id", IPP_TAG_INTEGER) : nullptr;
    const int jobId = id != nullptr ? ippGetInteger(id, 0) : 0;
    ippDelete(answer);
    return jobId;
}

ipp_t* JobRequest(ipp_op_t operation, const Target& target, int jobId) {
    ipp_t* request = RequestFor(operation, target);
    ippAddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", jobId);
    return request;
}

// Sends the PDF as the job's one document; true when the server answered that it took it.
bool SendDocument(const Target& target, int jobId, const std::string& pdf, const std::string& title,
                  const Deadline& deadline) {
    ipp_t* request = JobRequest(IPP_OP_SEND_DOCUMENT, target, jobId);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "document-name", nullptr, title.c_str());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_MIMETYPE, "document-format", nullptr,
                 CUPS_FORMAT_PDF);
    ippAddBoolean(request, IPP_TAG_OPERATION, "last-document", 1);
    bool sent = AllowNextAnswer(target.http, deadline) &&
                cupsSendRequest(target.http, request, target.resource.c_str(),
                                CUPS_LENGTH_VARIABLE) == HTTP_STATUS_CONTINUE;
    for (std::size_t at = 0; sent && at < pdf.size(); at += DocumentChunk) {
        const std::size_t length = std::min(DocumentChunk, pdf.size() - at);
        sent = AllowNextAnswer(target.http, deadline) &&
               cupsWriteRequestData(target.http, pdf.data() + at, length) == HTTP_STATUS_CONTINUE;
    }
    ippDelete(request);
    if (!sent || !AllowNextAnswer(target.http, deadline))
        return false;
    ipp_t* answer = cupsGetResponse(target.http, target.resource.c_str());
    const bool taken = answer != nullptr && Succeeded(ippGetStatusCode(answer));
    ippDelete(answer);
    return taken;
}

// The job read back: it exists, has its document, and is neither aborted nor canceled.
bool JobHoldsItsDocument(const Target& target, int jobId, const Deadline& deadline) {
    static const char* const wanted[] = {"job-state", "number-of-documents"};
    ipp_t* request = JobRequest(IPP_OP_GET_JOB_ATTRIBUTES, target, jobId);
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                  static_cast<int>(std::size(wanted)), nullptr, wanted);
    ipp_t* answer = Ask(target, request, deadline);
    if (answer == nullptr)
        return false;
    ipp_attribute_t* state = ippFindAttribute(answer, "job-state", IPP_TAG_ENUM);
    ipp_attribute_t* documents = ippFindAttribute(answer, "number-of-documents", IPP_TAG_INTEGER);
    const int jobState = state != nullptr ? ippGetInteger(state, 0) : 0;
    const bool holds = state != nullptr && jobState != IPP_JSTATE_CANCELED &&
                       jobState != IPP_JSTATE_ABORTED &&
                       (documents == nullptr || ippGetInteger(documents, 0) >= 1);
    ippDelete(answer);
    return holds;
}

// Cancels what the server holds of a job that failed, as far as it still answers in the time
// left; on a fresh connection to the server, the old one may be broken.
void CancelJob(const Target& target, int jobId, const Deadline& deadline, bool ofServer) {
    if (jobId <= 0)
        return;
    http_t* http = ofServer ? ConnectToServer(deadline) : nullptr;
    Target again = target;
    if (http != nullptr)
        again.http = http;
    else if (ofServer)
        return;
    ippDelete(Ask(again, JobRequest(IPP_OP_CANCEL_JOB, again, jobId), deadline));
    if (http != nullptr)
        httpClose(http);
}

// The whole job on an open connection: the queue asked, the PDF drawn, the job created, its
// document sent, and the job read back.
JobDelivery SendJob(const Target& target, const QueueChoice& choice,
                    const std::vector<SheetLines>& sheets, const std::string& title,
                    const std::string& queue, const Deadline& deadline, bool ofServer) {
    const QueueState state = AskQueueState(target, choice, deadline);
    if (state.unknown)
        return {false, ShownName(queue) + " is not known to CUPS", ""};
    if (!state.answered)
        return Unreachable(queue);
    std::string pdf;
    PdfSink sink;
    sink.memory = &pdf;
    if (DrawPdf(sheets, state.paper, title, sink) != 0)
        return {false, std::string("PDF not drawn: ") + std::strerror(sink.error), ""};
    const int jobId = CreateJob(target, choice, title, deadline);
    if (jobId <= 0)
        return Refused(queue, state);
    if (!SendDocument(target, jobId, pdf, title, deadline) ||
        !JobHoldsItsDocument(target, jobId, deadline)) {
        CancelJob(target, jobId, deadline, ofServer);
        return {false, ShownName(queue) + " did not confirm the job", ""};
    }
    JobDelivery delivered{true, "", ""};
    if (state.stopped) {
        delivered.notice = "Queued: " + choice.name + " is stopped";
        if (!state.message.empty())
            delivered.notice += ": " + state.message;
    }
    return delivered;
}

// Asks the server for its default queue: false when it does not answer; *name is left empty
// when it names none.
bool AskServerDefault(http_t* http, const Deadline& deadline, std::string* name) {
    static const char* const wanted[] = {"printer-name"};
    const Target server{http, "", "/"};
    ipp_t* request = ippNewRequest(IPP_OP_CUPS_GET_DEFAULT);
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 1, nullptr,
                  wanted);
    ipp_t* answer = Ask(server, request, deadline);
    const bool answered = answer != nullptr || cupsLastError() == IPP_STATUS_ERROR_NOT_FOUND;
    const char* found = answer != nullptr ? TextOf(answer, "printer-name") : nullptr;
    if (found != nullptr)
        *name = found;
    ippDelete(answer);
    return answered;
}

// The queue chosen, its name asked of the server when the user names no default of her own;
// false when the server does not answer.
bool ChooseQueueOnServer(http_t* http, const std::string& queue, const Deadline& deadline,
                         QueueChoice* choice) {
    *choice = ChooseQueue(queue);
    return !choice->name.empty() || AskServerDefault(http, deadline, &choice->name);
}

JobDelivery SendToOwnPrinter(const std::vector<SheetLines>& sheets, const std::string& title,
                             const std::string& queue, const Deadline& deadline) {
    char resource[1024];
    http_t* http = cupsConnectDest(ownPrinter, CUPS_DEST_FLAGS_NONE, MillisecondsLeft(deadline),
                                   nullptr, resource, sizeof resource, nullptr, nullptr);
    if (http == nullptr)
        return Unreachable(queue);
    const char* uri =
        cupsGetOption("printer-uri-supported", ownPrinter->num_options, ownPrinter->options);
    if (uri == nullptr)
        uri = cupsGetOption("device-uri", ownPrinter->num_options, ownPrinter->options);
    const Target target{http, uri != nullptr ? uri : "", resource};
    QueueChoice choice;
    choice.name = ownPrinter->name;
    for (int i = 0; i < ownPrinter->num_options; ++i)
        choice.optionCount =
            cupsAddOption(ownPrinter->options[i].name, ownPrinter->options[i].value,
                          choice.optionCount, &choice.options);
    const JobDelivery answer = SendJob(target, choice, sheets, title, queue, deadline, false);
    FreeChoice(choice);
    httpClose(http);
    return answer;
}

// A name the server does not know may be a printer of its own that libcups finds on the
// network (IPP Everywhere); it is kept for the run.
bool FindOwnPrinter(const std::string& queue) {
    cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, queue.c_str(), nullptr);
    if (dest == nullptr)
        return false;
    ownPrinter = dest;
    ownPrinterName = queue;
    return true;
}

}  // namespace

QueueAtStart FindPrintQueue(const std::string& queue, std::string* why) {
    ForgetPrintQueue();
    const Deadline deadline{Clock::now() + std::chrono::milliseconds(QueueAnswerLimitMs)};
    http_t* http = ConnectToServer(deadline);
    if (http == nullptr)
        return QueueAtStart::ServerUnknown;
    QueueChoice choice;
    QueueState state;
    const bool answered = ChooseQueueOnServer(http, queue, deadline, &choice);
    if (answered && !choice.name.empty())
        state = AskQueueState(ServerTarget(http, choice.name), choice, deadline);
    httpClose(http);
    FreeChoice(choice);
    if (!answered || (!choice.name.empty() && !state.answered && !state.unknown))
        return QueueAtStart::ServerUnknown;
    if (state.answered)
        return QueueAtStart::Known;
    if (queue != "default" && FindOwnPrinter(queue))
        return QueueAtStart::Known;
    *why = queue == "default" ? "CUPS has no default print queue"
                              : "print queue " + queue + " is not known to CUPS";
    return QueueAtStart::Unknown;
}

JobDelivery SendSheetsToQueue(const std::vector<SheetLines>& sheets, const std::string& title,
                              const std::string& queue) {
    const Deadline deadline{Clock::now() + std::chrono::milliseconds(QueueJobLimitMs)};
    if (ownPrinter != nullptr && queue == ownPrinterName)
        return SendToOwnPrinter(sheets, title, queue, deadline);
    http_t* http = ConnectToServer(deadline);
    if (http == nullptr)
        return Unreachable(queue);
    // Chosen afresh for each job: the user's options and the queue's state as they are now.
    QueueChoice choice;
    JobDelivery answer;
    if (!ChooseQueueOnServer(http, queue, deadline, &choice)) {
        answer = Unreachable(queue);
    } else if (choice.name.empty()) {
        answer = {false, "CUPS has no default print queue", ""};
    } else {
        AddUserOptions(choice);
        answer =
            SendJob(ServerTarget(http, choice.name), choice, sheets, title, queue, deadline, true);
    }
    FreeChoice(choice);
    httpClose(http);
    return answer;
}

void ForgetPrintQueue() {
    if (ownPrinter != nullptr)
        cupsFreeDests(1, ownPrinter);
    ownPrinter = nullptr;
    ownPrinterName.clear();
}
