#pragma once

#include "envelope.h"
#include "fault_plan.h"
#include "journal.h"
#include "request_body.h"
#include "token_service.h"

#include <httplib.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <regex>
#include <string>
#include <vector>

namespace vantrel::devservice {

// Every request takes the same road: its body is read (within the size limit), it is journaled, a scripted fault may
// take its place, and then its route answers. Any failure becomes a JSON error; nothing a client sends ends the
// process.
class Router {
 public:
  enum class Audience {
    Anyone,      // the API and the approval page: journaled, open to scripted faults
    ThisMachine  // the control API and the overview: loopback peers only, never journaled nor faulted
  };

  struct Call {
    const httplib::Request& request;
    const RequestBody& body;
    std::smatch captures;  // of the route's pattern, against the path

    std::optional<std::string> authorization() const {
      if (!request.has_header("Authorization")) return std::nullopt;
      return request.get_header_value("Authorization");
    }
  };
  using Handler = std::function<void(const Call&, httplib::Response&)>;

  Router(httplib::Server& server, const Envelope& envelope, Journal& journal, FaultPlan& faults,
         const TokenService& tokens);

  // The pattern is a regular expression for the whole path.
  void add(const std::string& method, const std::string& pattern, Audience audience, Handler handler);
  // Hands every request of the server to this router.
  void install();
  // Called after every request that may have changed the state (any method but GET, answered with success), before
  // its answer goes out: what the client was told has happened is then on disk.
  void setAfterChange(std::function<void()> afterChange) { m_afterChange = std::move(afterChange); }
  // Where uploaded files are written while they arrive.
  void setSpoolDirectory(std::filesystem::path directory) { m_spoolDirectory = std::move(directory); }

 private:
  struct Route {
    std::string method;
    std::regex pattern;
    Audience audience;
    Handler handler;
  };

  void dispatch(const httplib::Request& request, httplib::Response& response, const RequestBody& body);
  void answer(const Route* route, const Call& call, httplib::Response& response);
  bool playScript(const ScriptedAnswer& script, httplib::Response& response);
  void noteChange(const httplib::Request& request, const httplib::Response& response) const;
  static std::string refusalForThisMachine(const httplib::Request& request);

  httplib::Server& m_server;
  const Envelope& m_envelope;
  Journal& m_journal;
  FaultPlan& m_faults;
  const TokenService& m_tokens;
  std::vector<Route> m_routes;
  std::function<void()> m_afterChange;
  std::filesystem::path m_spoolDirectory;
};

}  // namespace vantrel::devservice
