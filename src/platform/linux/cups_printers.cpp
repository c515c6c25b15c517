// Print queues through the CUPS client library, loaded on first use; the
// server comes from CUPS_SERVER or the client configuration as usual.
// Without the library every query finds nothing.
#include <cups/cups.h>

#include <mutex>
#include <vector>

#include "platform/dynamic_library.h"
#include "platform/printers.h"

namespace quarix::platform {

namespace {

// Each pointer takes its type from the declaration in the CUPS header, so the calls are
// type-checked although the functions are looked up by name at run time.
struct CupsLibrary {
  decltype(&cupsGetDefault2) getDefault = nullptr;
  decltype(&cupsGetDests2) getDests = nullptr;
  decltype(&cupsFreeDests) freeDests = nullptr;
  decltype(&ippNewRequest) newRequest = nullptr;
  decltype(&ippAddString) addString = nullptr;
  decltype(&ippAddStrings) addStrings = nullptr;
  decltype(&cupsDoRequest) doRequest = nullptr;
  decltype(&ippGetStatusCode) statusCode = nullptr;
  decltype(&ippFirstAttribute) firstAttribute = nullptr;
  decltype(&ippNextAttribute) nextAttribute = nullptr;
  decltype(&ippGetName) attributeName = nullptr;
  decltype(&ippGetCount) attributeCount = nullptr;
  decltype(&ippGetInteger) attributeInteger = nullptr;
  decltype(&ippGetString) attributeString = nullptr;
  decltype(&ippDelete) deleteMessage = nullptr;
  decltype(&httpAssembleURIf) assembleUri = nullptr;
  decltype(&cupsCreateJob) createJob = nullptr;
  decltype(&cupsStartDocument) startDocument = nullptr;
  decltype(&cupsWriteRequestData) writeData = nullptr;
  decltype(&cupsFinishDocument) finishDocument = nullptr;
  // Set only when every entry was found. While it is false some pointers may be null, so the
  // public methods test it before they call through the table.
  bool loaded = false;
};

// The chain stops at the first missing name, which leaves the later pointers null. The table is
// returned even then, and the load is not tried again.
const CupsLibrary& cups() {
  return bindOnce<CupsLibrary>("libcups.so.2", [](const DynamicLibrary& so, CupsLibrary& c) {
    return so.bind("cupsGetDefault2", &c.getDefault) && so.bind("cupsGetDests2", &c.getDests) &&
           so.bind("cupsFreeDests", &c.freeDests) && so.bind("ippNewRequest", &c.newRequest) &&
           so.bind("ippAddString", &c.addString) && so.bind("ippAddStrings", &c.addStrings) &&
           so.bind("cupsDoRequest", &c.doRequest) && so.bind("ippGetStatusCode", &c.statusCode) &&
           so.bind("ippFirstAttribute", &c.firstAttribute) && so.bind("ippNextAttribute", &c.nextAttribute) &&
           so.bind("ippGetName", &c.attributeName) && so.bind("ippGetCount", &c.attributeCount) &&
           so.bind("ippGetInteger", &c.attributeInteger) && so.bind("ippGetString", &c.attributeString) &&
           so.bind("ippDelete", &c.deleteMessage) && so.bind("httpAssembleURIf", &c.assembleUri) &&
           so.bind("cupsCreateJob", &c.createJob) && so.bind("cupsStartDocument", &c.startDocument) &&
           so.bind("cupsWriteRequestData", &c.writeData) && so.bind("cupsFinishDocument", &c.finishDocument);
  });
}

// The queue's address as the server knows it; the name is escaped, so no
// name can reach another resource of the server.
std::string queueUri(const std::string& name) {
  char uri[1024] = {};
  if (cups().assembleUri(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", 0, "/printers/%s",
                         name.c_str()) != HTTP_URI_STATUS_OK) {
    return {};
  }
  return uri;
}

// A request about one queue, answered; null when the server refused it.
ipp_t* ask(ipp_op_t operation, const std::string& name, std::initializer_list<const char*> attributes) {
  // Callers have checked loaded already. An answer that is returned belongs to the caller, who
  // must free it with deleteMessage.
  const CupsLibrary& c = cups();
  const std::string uri = queueUri(name);
  if (uri.empty()) return nullptr;
  ipp_t* request = c.newRequest(operation);
  c.addString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri.c_str());
  const std::vector<const char*> wanted(attributes);
  // Names the attributes wanted, so the server need not send everything it knows about the queue
  // or its jobs.
  c.addStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", static_cast<int>(wanted.size()),
               nullptr, wanted.data());
  // cupsDoRequest frees the request whether or not it succeeds, so it must not be used or deleted
  // after this line.
  ipp_t* answer = c.doRequest(CUPS_HTTP_DEFAULT, request, "/");
  // The plain success codes 0 to 2 pass. A higher one, such as 0x0406 for a queue that was not
  // found, still comes with a message, which has to be freed here.
  if (answer != nullptr && c.statusCode(answer) > IPP_STATUS_OK_CONFLICTING) {
    c.deleteMessage(answer);
    return nullptr;
  }
  return answer;
}

// Copies the values, so the result outlives the message that holds the attribute. A value that is
// not a string comes back null and is passed over.
std::vector<std::string> stringsOf(ipp_attribute_t* attribute) {
  std::vector<std::string> values;
  for (int i = 0; i < cups().attributeCount(attribute); ++i) {
    if (const char* value = cups().attributeString(attribute, i, nullptr)) values.emplace_back(value);
  }
  return values;
}

class CupsPrinters final : public Printers {
public:
  std::optional<std::string> defaultPrinter() override {
    if (!cups().loaded) return std::nullopt;
    const char* name = cups().getDefault(CUPS_HTTP_DEFAULT);
    if (name == nullptr || *name == '\0') return std::nullopt;
    // The name lies in storage of the library's own, so the caller gets a copy.
    return std::string(name);
  }

  std::vector<std::string> printerNames() override {
    std::vector<std::string> names;
    if (!cups().loaded) return names;
    cups_dest_t* dests = nullptr;
    const int count = cups().getDests(CUPS_HTTP_DEFAULT, &dests);
    for (int i = 0; i < count; ++i) {
      // A destination may be listed again for each saved instance: "office" and "office/draft"
      // both carry the name "office". Taking only entries without an instance lists the queue
      // once.
      if (dests[i].instance == nullptr) names.emplace_back(dests[i].name);
    }
    // Frees the array together with the strings in it, so it has to follow the copying above.
    cups().freeDests(count, dests);
    return names;
  }

  // False leaves facts untouched. Once the printer has answered the result is true, even if the
  // job request fails; the job list is then empty.
  bool queryPrinter(const std::string& name, PrinterFacts* facts) override {
    if (!cups().loaded || name.empty()) return false;
    const CupsLibrary& c = cups();
    ipp_t* printer = ask(IPP_OP_GET_PRINTER_ATTRIBUTES, name, {"printer-state", "printer-state-reasons"});
    if (printer == nullptr) return false;
    *facts = PrinterFacts{};
    // The position of this walk is kept inside the message, so firstAttribute has to come before
    // nextAttribute.
    for (ipp_attribute_t* a = c.firstAttribute(printer); a != nullptr; a = c.nextAttribute(printer)) {
      const char* attributeName = c.attributeName(a);
      // Separators between attribute groups have no name, and a string_view must not be built from
      // null.
      if (attributeName == nullptr) continue;
      const std::string_view named(attributeName);
      if (named == "printer-state") facts->state = c.attributeInteger(a, 0);
      if (named == "printer-state-reasons") facts->reasons = stringsOf(a);
    }
    c.deleteMessage(printer);
    // The request sets no which-jobs, for which IPP's default is the jobs not yet completed.
    if (ipp_t* jobs = ask(IPP_OP_GET_JOBS, name, {"job-state", "job-state-reasons"})) {
      // Jobs follow one another, each opened by its job-state.
      for (ipp_attribute_t* a = c.firstAttribute(jobs); a != nullptr; a = c.nextAttribute(jobs)) {
        const char* attributeName = c.attributeName(a);
        if (attributeName == nullptr) continue;
        const std::string_view named(attributeName);
        if (named == "job-state") facts->jobs.push_back(PrintJobFacts{c.attributeInteger(a, 0), {}});
        // Reasons go to the job opened last: job-state, reasons, job-state, reasons fills two
        // jobs. Reasons before the first job-state are dropped, since back() needs a non-empty
        // list.
        if (named == "job-state-reasons" && !facts->jobs.empty()) facts->jobs.back().reasons = stringsOf(a);
      }
      c.deleteMessage(jobs);
    }
    return true;
  }

  // The steps must run in this order on one connection: create the job, start its document, write
  // the bytes, finish. The raw format asks CUPS to pass the bytes on without converting them.
  bool printRaw(const std::string& name, const std::string& title, std::string_view bytes) override {
    if (!cups().loaded || name.empty()) return false;
    const CupsLibrary& c = cups();
    const int job = c.createJob(CUPS_HTTP_DEFAULT, name.c_str(), title.c_str(), 0, nullptr);
    // Job numbers are positive; 0 reports that the job could not be created.
    if (job <= 0) return false;
    if (c.startDocument(CUPS_HTTP_DEFAULT, name.c_str(), job, title.c_str(), CUPS_FORMAT_RAW, 1) != HTTP_STATUS_CONTINUE) {
      return false;
    }
    bool written = c.writeData(CUPS_HTTP_DEFAULT, bytes.data(), bytes.size()) == HTTP_STATUS_CONTINUE;
    // finishDocument stands left of && so that it runs even after a failed write and ends the
    // request that startDocument opened. Success needs both the write and the server's final
    // status.
    written = c.finishDocument(CUPS_HTTP_DEFAULT, name.c_str()) == IPP_STATUS_OK && written;
    return written;
  }
};

}  // namespace

// Built on the first call, which the language makes thread-safe; the object has no state of its
// own, and the library loads only when a query needs it.
Printers& systemPrinters() {
  static CupsPrinters service;
  return service;
}

}  // namespace quarix::platform
