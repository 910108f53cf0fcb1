// The page bridge's facade, its wire (read and written through nlohmann-json, never with exceptions) and the
// scriptable channel with its script commands. The socket channel is in page_bridge_socket.cpp.
#include "platform/page_bridge.h"

#include <cmath>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <utility>

#include "platform/log.h"
#include "platform/script.h"

namespace platform {
namespace {

using Json = nlohmann::json;

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool IsValidUtf8(std::string_view text) {
    size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        if (lead < 0x80) {
            ++i;
            continue;
        }
        size_t length = 0;
        uint32_t code = 0;
        // The top bits of the lead byte give the length: 110 means two bytes, 1110 three and 11110
        // four. A stray continuation byte (10) matches none of them and is refused.
        if ((lead >> 5) == 0x6) {
            length = 2;
            code = lead & 0x1F;
        } else if ((lead >> 4) == 0xE) {
            length = 3;
            code = lead & 0x0F;
        } else if ((lead >> 3) == 0x1E) {
            length = 4;
            code = lead & 0x07;
        } else {
            return false;
        }
        if (i + length > text.size()) return false;
        for (size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            code = (code << 6) | (next & 0x3F);
        }
        // The smallest code that needs this length; anything below it is an overlong form. E2 82
        // AC builds 0x2, 0x82 and then 0x20AC, which is above 0x800 and passes, while C0 80
        // decodes to 0, below 0x80, and fails.
        const uint32_t smallest = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
        if (code < smallest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
        i += length;
    }
    return true;
}

// Null, arrays and objects have no PageValue and give nothing. Integers become doubles too, so
// those beyond 2^53 may lose their last digits.
std::optional<PageValue> ValueOf(const Json& value) {
    if (value.is_boolean()) return PageValue{value.get<bool>()};
    if (value.is_number()) {
        const double number = value.get<double>();
        if (!std::isfinite(number)) return std::nullopt;
        return PageValue{number};
    }
    if (value.is_string()) return PageValue{value.get<std::string>()};
    return std::nullopt;
}

nlohmann::ordered_json JsonOf(const PageValue& value) {
    if (const bool* flag = std::get_if<bool>(&value)) return *flag;
    if (const std::string* text = std::get_if<std::string>(&value)) return *text;
    const double number = std::get<double>(value);
    if (!std::isfinite(number)) return nullptr;
    // Whole numbers go out as integers ("60", not "60.0").
    if (number == std::trunc(number) && std::fabs(number) < 9.0e15) return static_cast<int64_t>(number);
    return number;
}

std::string Dump(const Json& json) {
    // Invalid UTF-8 in an argument is replaced rather than refused, so the call still goes out.
    return json.dump(-1, ' ', false, Json::error_handler_t::replace);
}

PageLine Bad(std::string reason) {
    PageLine line;
    line.error = std::move(reason);
    return line;
}

PageValueKind KindOf(const PageValue& value) {
    if (std::holds_alternative<bool>(value)) return PageValueKind::Boolean;
    if (std::holds_alternative<double>(value)) return PageValueKind::Number;
    return PageValueKind::Text;
}

struct Offered {
    std::vector<PageValueKind> signature;
    PageBridge::Handler handler;
};

// Install changes the channel and clears waiting and closeLogged, but offers and nextId live on.
// Because the ids keep counting, a late answer to an old call cannot match a new one. Only Reset
// starts them again at 1.
struct BridgeState {
    std::unique_ptr<PageChannel> channel;
    std::map<std::string, Offered, std::less<>> offers;
    std::map<int64_t, PageBridge::AnswerHandler> waiting;
    int64_t nextId = 1;
    bool closeLogged = false;
};

BridgeState& State() {
    static BridgeState state;
    return state;
}

void DeliverCallback(const PageLine& line) {
    const auto found = State().offers.find(line.name);
    if (found == State().offers.end()) {
        Log("Page bridge: callback not offered; " + line.name);
        return;
    }
    const Offered offered = found->second;  // the handler may change the offers
    bool fits = offered.signature.size() == line.args.size();
    // Kinds must match exactly, with no conversion: a Number is not taken where Text was offered.
    // The loop stops at the first mismatch and does not run when the counts differ.
    for (size_t i = 0; fits && i < line.args.size(); ++i) fits = KindOf(line.args[i]) == offered.signature[i];
    if (!fits) {
        Log("Page bridge: wrong arguments for " + line.name);
        return;
    }
    if (offered.handler) offered.handler(line.args);
}

void DeliverAnswer(const PageLine& line) {
    auto& waiting = State().waiting;
    const auto found = waiting.find(line.id);
    if (found == waiting.end()) {
        Log("Page bridge: answer to no call; " + std::to_string(line.id));
        return;
    }
    // The entry is taken out before the handler runs, so the handler may make new calls that
    // change the map. A second answer with the same id then finds nothing and is only logged.
    const PageBridge::AnswerHandler handler = std::move(found->second);
    waiting.erase(found);
    if (handler) handler(line.value);
}

}  // namespace

// The tests for size, NUL and UTF-8 run before the parser sees the line. A refusal comes back as a
// line holding its reason, which Deliver logs.
PageLine ReadPageLine(std::string_view text) {
    if (text.size() > PAGE_LINE_LIMIT) return Bad("line over 64 KiB");
    if (text.find('\0') != std::string_view::npos) return Bad("NUL in line");
    if (!IsValidUtf8(text)) return Bad("line not UTF-8");
    // The last argument turns exceptions off; a syntax error gives a discarded value instead,
    // tested next.
    const Json json = Json::parse(text.begin(), text.end(), nullptr, false);
    if (json.is_discarded()) return Bad("line not JSON");
    if (!json.is_object()) return Bad("line not a JSON object");

    const auto callback = json.find("callback");
    const auto answer = json.find("answer");
    if (callback != json.end() && answer == json.end()) {
        if (!callback->is_string()) return Bad("callback name not a text");
        PageLine line;
        line.kind = PageLine::Kind::Callback;
        line.name = callback->get<std::string>();
        const auto args = json.find("args");
        if (args != json.end()) {
            if (!args->is_array()) return Bad("arguments of " + line.name + " not an array");
            for (const Json& arg : *args) {
                auto value = ValueOf(arg);
                if (!value) return Bad("wrong arguments for " + line.name);
                line.args.push_back(std::move(*value));
            }
        }
        return line;
    }
    if (answer != json.end() && callback == json.end()) {
        // A number written as 5.0 is a float to the parser and is refused, although its value is
        // whole.
        if (!answer->is_number_integer()) return Bad("answer id not a whole number");
        PageLine line;
        line.kind = PageLine::Kind::Answer;
        // An unsigned id above the int64_t maximum is held at that maximum; a plain cast would
        // turn it negative.
        line.id = answer->is_number_unsigned()
                      ? static_cast<int64_t>(std::min<uint64_t>(answer->get<uint64_t>(),
                                                                std::numeric_limits<int64_t>::max()))
                      : answer->get<int64_t>();
        // A value that is null, an array or an object becomes an empty optional, and the answer is
        // still delivered.
        if (const auto value = json.find("value"); value != json.end()) line.value = ValueOf(*value);
        return line;
    }
    return Bad("line neither a callback nor an answer");
}

// The id is written only when an answer is wanted. Name "f", arguments 60.0 and true and id 3 give
// {"call":"f","args":[60,true],"id":3}.
std::string EncodePageCall(std::string_view name, const PageArgs& args, std::optional<int64_t> id) {
    // In the order a reader expects: the name first.
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    json["call"] = std::string(name);
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const PageValue& arg : args) list.push_back(JsonOf(arg));
    json["args"] = std::move(list);
    if (id) json["id"] = *id;
    return json.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

bool IsJsonValue(std::string_view text, bool arrayOnly) {
    if (!IsValidUtf8(text)) return false;
    const Json json = Json::parse(text.begin(), text.end(), nullptr, false);
    return !json.is_discarded() && (!arrayOnly || json.is_array());
}

// ---- The scriptable channel ----

void ScriptablePageChannel::Send(const std::string& line) {
    sent.push_back(line);
    if (answers.empty()) return;
    const Json json = Json::parse(line, nullptr, false);
    // A call without an id expects no answer, so none is made up for it.
    if (json.is_discarded() || !json.contains("id") || !json.contains("call")) return;
    const auto& name = json["call"];
    for (const auto& [answered, value] : answers) {
        if (name.is_string() && name.get<std::string>() == answered) {
            // The answer is queued, not delivered here, so the caller's handler never runs inside
            // Send. The value is pasted in as JSON text, which is why page-answer checks it before
            // it gets to SetAnswer.
            incoming.push_back("{\"answer\":" + Dump(json["id"]) + ",\"value\":" + value + "}");
        }
    }
}

std::vector<std::string> ScriptablePageChannel::Receive() {
    // The swap leaves the queue empty, so each line is handed out once.
    return std::exchange(incoming, {});
}

void ScriptablePageChannel::Push(std::string line) {
    incoming.push_back(std::move(line));
}

void ScriptablePageChannel::SetAnswer(std::string name, std::string valueJson) {
    std::erase_if(answers, [&name](const auto& entry) { return entry.first == name; });
    answers.emplace_back(std::move(name), std::move(valueJson));
}

// Null when no channel is installed or when it is of another type, so callers must test the
// result.
ScriptablePageChannel* ScriptablePageChannel::Current() {
    return dynamic_cast<ScriptablePageChannel*>(State().channel.get());
}

// ---- The facade ----

void PageBridge::Install(std::unique_ptr<PageChannel> channel) {
    auto& state = State();
    state.channel = std::move(channel);
    // Answers to calls made on the old channel can no longer come; their handlers are dropped
    // without being called.
    state.waiting.clear();
    state.closeLogged = false;
}

PageChannel* PageBridge::Installed() {
    return State().channel.get();
}

void PageBridge::Reset() {
    State() = BridgeState{};
}

bool PageBridge::Available() {
    const auto& channel = State().channel;
    return channel && channel->Open();
}

void PageBridge::Offer(std::string name, std::vector<PageValueKind> signature, Handler handler) {
    State().offers.insert_or_assign(std::move(name), Offered{std::move(signature), std::move(handler)});
}

void PageBridge::Withdraw(std::string_view name) {
    auto& offers = State().offers;
    // The lookup by string_view makes no temporary string, thanks to std::less<>. Withdrawing a
    // name that was not offered does nothing.
    if (const auto found = offers.find(name); found != offers.end()) offers.erase(found);
}

void PageBridge::Call(std::string_view name, const PageArgs& args, AnswerHandler answer) {
    auto& state = State();
    // Without an open channel the call is dropped silently: nothing is logged and the answer
    // handler is never run.
    if (!Available()) return;
    std::optional<int64_t> id;
    if (answer) {
        id = state.nextId++;
        // Registered before Send, so the handler is in place however soon the answer comes.
        state.waiting.emplace(*id, std::move(answer));
    }
    const std::string line = EncodePageCall(name, args, id);
    Log("Page call; " + line);
    state.channel->Send(line);
}

// The closed channel stays installed, so the next Deliver can still notice and log the closing.
// Offers are kept as well.
void PageBridge::Close() {
    auto& state = State();
    if (state.channel) state.channel->Close();
    state.waiting.clear();
}

void PageBridge::Deliver() {
    auto& state = State();
    if (!state.channel) return;
    // The lines are held in a local vector, so a handler that installs another channel, and
    // thereby destroys this one, does not disturb the loop.
    const std::vector<std::string> lines = state.channel->Receive();
    for (const std::string& text : lines) {
        // A handler may replace or close the channel: the lines of this turn still go out in order.
        const PageLine line = ReadPageLine(text);
        switch (line.kind) {
            case PageLine::Kind::Callback:
                DeliverCallback(line);
                break;
            case PageLine::Kind::Answer:
                DeliverAnswer(line);
                break;
            case PageLine::Kind::Bad:
                Log("Page bridge: " + line.error);
                break;
        }
    }
    // Looked up anew because a handler may have changed the channel. This comes after the loop, so
    // answers among the last lines still find their handlers before waiting is cleared.
    // closeLogged keeps the message to one per channel.
    if (State().channel && !State().channel->Open() && !State().closeLogged) {
        State().closeLogged = true;
        State().waiting.clear();
        Log("Page bridge: the page is gone");
    }
}

// ---- Script commands ----

namespace {

using Args = std::vector<std::string>;
using Parsed = ScriptCommands::Parsed;

// The page command puts the name into its JSON line without escaping, so no quote or backslash may
// pass here.
bool IsCallbackName(std::string_view name) {
    if (name.empty()) return false;
    for (const char c : name) {
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
        if (!ok) return false;
    }
    return true;
}

// Puts JSON that was split at blanks together again: "[1," and "2]" become "[1, 2]".
std::string Joined(const Args& args, size_t from) {
    std::string text;
    for (size_t i = from; i < args.size(); ++i) {
        if (i > from) text += ' ';
        text += args[i];
    }
    return text;
}

}  // namespace

// Each command checks its arguments when it is parsed and returns an action that does the work
// later. The actions capture copies and look the channel up when they run, so "page" and
// "page-answer" have an effect only after "page-bridge on" has run, and do nothing without a
// scriptable channel.
void RegisterPageBridgeScriptCommands() {
    ScriptCommands::Register("page-bridge", 1, 1, [](const Args& args) -> Parsed {
        if (args[0] == "on") {
            return {[] { PageBridge::Install(std::make_unique<ScriptablePageChannel>()); }, {}};
        }
        if (args[0] == "close") return {[] { PageBridge::Close(); }, {}};
        return ScriptCommands::Error("page-bridge takes on or close, not \"" + args[0] + "\"");
    });
    ScriptCommands::Register("page", 1, -1, [](const Args& args) -> Parsed {
        if (!IsCallbackName(args[0])) return ScriptCommands::Error("page needs a callback NAME of letters, digits and _");
        const std::string list = args.size() > 1 ? Joined(args, 1) : "[]";
        if (!IsJsonValue(list, true)) return ScriptCommands::Error("page needs its arguments as one JSON array");
        std::string line = "{\"callback\":\"" + args[0] + "\",\"args\":" + list + "}";
        return {[line] {
                    if (auto* channel = ScriptablePageChannel::Current()) channel->Push(line);
                },
                {}};
    });
    ScriptCommands::Register("page-answer", 2, -1, [](const Args& args) -> Parsed {
        if (!IsCallbackName(args[0])) return ScriptCommands::Error("page-answer needs a function NAME of letters, digits and _");
        std::string value = Joined(args, 1);
        if (!IsJsonValue(value)) return ScriptCommands::Error("page-answer needs its answer as one JSON value");
        return {[name = args[0], value] {
                    if (auto* channel = ScriptablePageChannel::Current()) channel->SetAnswer(name, value);
                },
                {}};
    });
}

}  // namespace platform
