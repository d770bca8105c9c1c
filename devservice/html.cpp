#include "html.h"

namespace vantrel::devservice {

std::string Html::escape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string Html::page(std::string_view title, std::string_view body) {
  std::string html = R"(<!DOCTYPE html>
<html lang="en"><head><meta charset="utf-8"><meta name="viewport" content="width=device-width, initial-scale=1">
<title>)";
  html += escape(title);
  html += R"( · Vantrel dev service</title>
<style>
body{font-family:system-ui,sans-serif;background:#1A1A27;color:#fff;margin:2rem auto;max-width:72rem;padding:0 1rem}
a{color:#C1B1F7} h1,h2,h3{font-weight:600} .muted{color:rgba(255,255,255,.6)}
.card{background:#24243a;border-radius:8px;padding:1rem 1.25rem;margin:1rem 0}
.code{font-family:monospace;font-size:2.2rem;letter-spacing:.2rem}
button{font-size:1rem;border:0;border-radius:8px;padding:.7rem 1.6rem;margin-right:.6rem;color:#fff;cursor:pointer}
.approve{background:#6133D1} .deny{background:#ED4545}
table{border-collapse:collapse;width:100%;font-size:.9rem} td,th{text-align:left;padding:.25rem .5rem;
border-bottom:1px solid rgba(255,255,255,.1)} .status{font-weight:600}
.shots{display:flex;flex-wrap:wrap;gap:.75rem} .shots figure{margin:0} .shots img{width:240px;border-radius:4px}
figcaption{font-size:.8rem;color:rgba(255,255,255,.6)}
</style></head><body>
)";
  html += body;
  html += "\n</body></html>\n";
  return html;
}

void Html::send(httplib::Response& response, int status, const std::string& html) {
  response.status = status;
  response.set_header("Cache-Control", "no-store");
  response.set_header("X-Frame-Options", "DENY");
  response.set_header("Content-Security-Policy", "frame-ancestors 'none'");
  response.set_content(html, "text/html; charset=utf-8");
}

}  // namespace vantrel::devservice
