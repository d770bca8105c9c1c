#include "router.h"

#include "connection_dropper.h"
#include "http_error.h"
#include "http_server.h"
#include "loopback.h"

#include <cstdio>

namespace vantrel::devservice {
namespace {

// Marks an answer a test scripted, so that nothing dresses it up afterwards.
constexpr auto kScriptedHeader = "X-Devservice-Scripted";

const char* reasonFor(int status) {
  switch (status) {
    case 400:
      return "Bad request";
    case 404:
      return "Not found";
    case 413:
      return "Request body exceeds 20 MB";
    case 414:
      return "Request URI too long";
    case 500:
      return "Internal error";
    default:
      return "Request failed";
  }
}

}  // namespace

Router::Router(httplib::Server& server, const Envelope& envelope, Journal& journal, FaultPlan& faults,
               const TokenService& tokens)
    : m_server(server), m_envelope(envelope), m_journal(journal), m_faults(faults), m_tokens(tokens) {}

void Router::add(const std::string& method, const std::string& pattern, Audience audience, Handler handler) {
  m_routes.push_back(Route{method, std::regex(pattern), audience, std::move(handler)});
}

void Router::install() {
  const auto withoutContent = [this](const httplib::Request& request, httplib::Response& response) {
    dispatch(request, response, RequestBody::empty());
  };
  const auto withContent = [this](const httplib::Request& request, httplib::Response& response,
                                  const httplib::ContentReader& reader) {
    // Without a length or chunks a request has no body; reading one would wait for the client to hang up.
    const bool hasBody = request.has_header("Content-Length") ||
                         request.get_header_value("Transfer-Encoding").find("chunked") != std::string::npos;
    dispatch(request, response,
             hasBody ? RequestBody::read(request, reader, response, m_spoolDirectory) : RequestBody::empty());
  };
  m_server.Get(".*", withoutContent);
  m_server.Options(".*", withoutContent);
  m_server.Post(".*", withContent);
  m_server.Put(".*", withContent);
  m_server.Patch(".*", withContent);
  m_server.Delete(".*", withContent);

  // Refusals the library makes on its own (an unreadable request line, an over-long URI) still get a JSON body.
  m_server.set_error_handler(
      httplib::Server::HandlerWithResponse([](const httplib::Request&, httplib::Response& response) {
        // A scripted answer may be empty on purpose.
        if (!response.body.empty() || response.has_header(kScriptedHeader)) {
          return httplib::Server::HandlerResponse::Unhandled;
        }
        Envelope::failure(response, response.status, reasonFor(response.status));
        return httplib::Server::HandlerResponse::Handled;
      }));
  m_server.set_exception_handler([](const httplib::Request&, httplib::Response& response, std::exception_ptr) {
    Envelope::failure(response, 500, reasonFor(500));
  });
}

std::string Router::refusalForThisMachine(const httplib::Request& request) {
  // The peer must be this machine, and so must the name it asked for: a web page whose host name has been pointed
  // at 127.0.0.1 sends its own name, and is kept out.
  if (!Loopback::isAddress(request.remote_addr) || !Loopback::isHostHeader(request.get_header_value("Host"))) {
    return "Only answered to requests from this machine";
  }
  return {};
}

void Router::dispatch(const httplib::Request& request, httplib::Response& response, const RequestBody& body) {
  Call call{request, body, {}};
  const Route* route = nullptr;
  for (const Route& candidate : m_routes) {
    if (candidate.method == request.method && std::regex_match(request.path, call.captures, candidate.pattern)) {
      route = &candidate;
      break;
    }
  }
  const bool forThisMachine =
      (route && route->audience == Audience::ThisMachine) || request.path.rfind("/__control/", 0) == 0;
  if (forThisMachine) {
    if (const std::string refusal = refusalForThisMachine(request); !refusal.empty()) {
      Envelope::failure(response, 403, refusal);
      return;
    }
    // A page on another site can post a form or plain text to this machine without asking first, but not JSON.
    if (request.method == "POST" && request.get_header_value("Content-Type").rfind("application/json", 0) != 0) {
      Envelope::failure(response, 415, "Control requests must be sent as application/json");
      return;
    }
    answer(route, call, response);
    noteChange(request, response);
    return;
  }

  const long long sequence = m_journal.begin(request, body, m_tokens.tokenIdOf(call.authorization()));
  if (auto script = m_faults.take(request.method, request.path)) {
    if (script->delay.count() > 0) m_faults.wait(script->delay);
    if (script->drop) {
      ConnectionDropper::drop(request);
      m_journal.finish(sequence, 0, true);
      return;
    }
    if (playScript(*script, response)) {
      m_journal.finish(sequence, response.status);
      return;
    }
  }
  answer(route, call, response);
  noteChange(request, response);
  m_journal.finish(sequence, response.status);
}

void Router::noteChange(const httplib::Request& request, const httplib::Response& response) const {
  if (m_afterChange && request.method != "GET" && response.status >= 200 && response.status < 300) m_afterChange();
}

void Router::answer(const Route* route, const Call& call, httplib::Response& response) {
  try {
    if (call.body.outcome() == RequestBody::Outcome::TooLarge) throw HttpError(413, reasonFor(413));
    if (call.body.outcome() == RequestBody::Outcome::NotStored) throw HttpError(500, "Could not store the upload");
    if (call.body.outcome() == RequestBody::Outcome::Unreadable) {
      if (HttpServer::requestTimedOut()) throw HttpError(408, "The request did not arrive in time");
      throw HttpError(400, "Request body could not be read");
    }
    if (!route) throw HttpError(404, "Cannot " + call.request.method + " " + call.request.path);
    route->handler(call, response);
  } catch (const HttpError& error) {
    Envelope::failure(response, error.status(), error.what());
  } catch (const std::exception& error) {
    std::fprintf(stderr, "vantrel_devservice: %s %s failed: %s\n", call.request.method.c_str(),
                 call.request.path.c_str(), error.what());
    Envelope::failure(response, 500, reasonFor(500));
  }
}

bool Router::playScript(const ScriptedAnswer& script, httplib::Response& response) {
  if (script.status == 0) return false;  // only a delay: the endpoint answers after it
  response.status = script.status;
  response.set_header(kScriptedHeader, "1");
  if (script.body) {
    response.set_content(*script.body, script.contentType.empty() ? "application/json" : script.contentType);
  } else if (script.status >= 400) {
    Envelope::sendJson(response, script.status, Envelope::failureBody(script.status, "Scripted failure"));
  } else {
    Envelope::sendJson(response, script.status, m_envelope.successBody(script.status, "Scripted answer", nullptr));
  }
  return true;
}

}  // namespace vantrel::devservice
