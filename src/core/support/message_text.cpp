// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/support/message_text.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <iterator>

#include "core/support/number_format.h"

namespace velmora {

namespace {

// A text names its parameters in braces: {name} writes a text or a whole number as it is, a
// real number in its shortest form with at least one decimal ("0.2", "10.0") and messages
// joined by ", "; {name:N} writes a real number with N decimals, {name:g} without decimals when
// it is whole ("5", "2.5"). A real-number format applied to a text writes the text.
struct Entry {
    // Repeats the row's own position. render_message reaches a row by index without looking at
    // this field, in_code_order compares the two at compile time, and message_from_fixed_text
    // takes the code from here when a text matches.
    MessageCode code;
    // Serves as more than a display text: message_from_fixed_text recognizes a code by this
    // wording, and FixedTextOrder sorts by it. A changed word can therefore move a message in
    // sorted output, and a text kept in the earlier wording comes back as a plain Text message.
    const char* german;
    // Written but not searched for. Its placeholders need the same names as the German ones,
    // because both languages draw on the same arguments; a name the message does not have would
    // appear in braces.
    const char* english;
};

using C = MessageCode;

// The row number is the numeric value of the code, so a row out of place stops the build at the
// assertions below. Long texts are split into adjacent literals, which are joined with nothing
// between them, so the space between two parts has to stand at the end of the first or the start
// of the second.
constexpr Entry TEXTS[] = {
    {C::Text, "{text}", "{text}"},

    {C::ScanConnecting, "Verbinde zu Interactive Brokers...", "Connecting to Interactive Brokers..."},
    {C::ScanConnected, "Verbindung hergestellt", "Connected"},
    {C::ScanLoadingTicker, "Lade Daten für {symbol} ({p}/{n})...", "Loading data for {symbol} ({p}/{n})..."},
    {C::ScanTickerNotFound, "Ticker {symbol} nicht gefunden oder nicht handelbar – überspringe",
     "Ticker {symbol} not found or not tradable – skipping"},
    {C::ScanNoLiveMarketData, "Keine Live-Marktdaten für {symbol} – überspringe",
     "No live market data for {symbol} – skipping"},
    {C::ScanNoMarketData, "Keine Marktdaten für {symbol} – überspringe", "No market data for {symbol} – skipping"},
    {C::ScanNoChain, "Keine Optionskette für {symbol} – überspringe", "No option chain for {symbol} – skipping"},
    {C::ScanOptionsFound, "{count} Optionen gefunden, lade Marktdaten...",
     "{count} options found, loading market data..."},
    {C::ScanProcessingMarketData, "Verarbeite Marktdaten...", "Processing market data..."},
    {C::ScanLoadingOpenInterest, "Lade Open Interest...", "Loading open interest..."},
    {C::ScanOptionsLoaded, "{count} Optionen geladen", "{count} options loaded"},
    {C::ScanOptionsLoadedUnquoted, "{count} Optionen geladen – {unquoted}", "{count} options loaded – {unquoted}"},
    {C::ScanContractsUnquoted, "{count} Kontrakte ohne Kursdaten innerhalb von {seconds} s",
     "{count} contracts without quotes within {seconds} s"},
    {C::ScanBeyondCap, "{tickers}: {count} Kontrakte über dem Limit von {limit} nicht abgefragt – Max. Kontrakte erhöhen",
     "{tickers}: {count} contracts beyond the limit of {limit} not quoted — raise Max. contracts"},
    {C::ScanContractsRejected,
     "{count} Kontrakte von TWS verworfen, die nicht den angefragten entsprachen (Ticker, Put, Verfall oder Strike)",
     "{count} contracts from TWS dropped that were not the ones asked for (ticker, put, expiry or strike)"},

    {C::SkipConnectionFailed, "Verbindung fehlgeschlagen", "connection failed"},
    {C::SkipNotFound, "nicht gefunden oder nicht handelbar", "not found or not tradable"},
    {C::SkipNoLiveMarketData, "keine Live-Marktdaten", "no live market data"},
    {C::SkipNoMarketData, "keine Marktdaten", "no market data"},
    {C::SkipNoChain, "keine Optionskette", "no option chain"},

    {C::ScanConnectFailed, "Verbindung zu TWS/IB Gateway fehlgeschlagen ({host}:{port}): {description}",
     "Connection to TWS/IB Gateway failed ({host}:{port}): {description}"},
    {C::ScanNoOptionsFound, "Keine Optionen gefunden. Prüfe Tickers, TWS-Verbindung und Marktdaten.",
     "No options found. Check the tickers, the TWS connection and the market data."},
    {C::ScanInvalidChainExpiry, "Ungültiges Verfallsdatum '{text}' in der Optionskette von {symbol}",
     "Invalid expiry '{text}' in the option chain of {symbol}"},
    {C::ScanInvalidContractExpiry, "Ungültiges Verfallsdatum '{text}' für {symbol} Strike {strike}",
     "Invalid expiry '{text}' for {symbol} strike {strike}"},
    {C::ScanUnexpectedError, "Unerwarteter Fehler während des Scans", "Unexpected error during the scan"},
    {C::UnexpectedError, "Unerwarteter Fehler", "Unexpected error"},

    {C::ScanNoLiveQuotesHint,
     "Keine Live-Optionskurse: Markt geschlossen oder kein Abonnement – siehe Einstellungen › TWS-Verbindung › "
     "Marktdaten",
     "No live option quotes: market closed or no subscription – see Settings › TWS Connection › Market data"},
    {C::ScanNoLiveQuotesHintRefusals,
     "Keine Live-Optionskurse: Markt geschlossen oder kein Abonnement ({refusals}) – siehe Einstellungen › "
     "TWS-Verbindung › Marktdaten",
     "No live option quotes: market closed or no subscription ({refusals}) – see Settings › TWS Connection › "
     "Market data"},
    {C::RefusalCount, "TWS-Fehler {code} bei {count} Anfragen", "TWS error {code} on {count} requests"},
    {C::RefusalCountOne, "TWS-Fehler {code} bei 1 Anfrage", "TWS error {code} on 1 request"},

    {C::LogContractsQualified, "{count} Kontrakte qualifiziert, lade Marktdaten...",
     "{count} contracts qualified, loading market data..."},
    {C::LogQuotesReceived, "Marktdaten für {count} Kontrakte empfangen", "Market data received for {count} contracts"},
    {C::LogNothingQualified, "Qualifiziert: 0 (keine Kontrakte von IB bestätigt)",
     "Qualified: 0 (no contracts confirmed by IB)"},
    {C::LogFilterCounts, "Qualifiziert: {qualified} | Mit Marktdaten: {with_market_data} | Nach Filter: {after_filter}",
     "Qualified: {qualified} | With market data: {with_market_data} | After filter: {after_filter}"},
    {C::LogFilterReasons, "Ausschlussgründe: {reasons}", "Reasons for exclusion: {reasons}"},
    {C::ReasonCount, "{reason}: {count}", "{reason}: {count}"},
    {C::LogReasonExamples,
     "— {reason} (Beispiele, Vorgabe in Klammern):", "— {reason} (examples, required value in brackets):"},
    {C::AndMore, "... und {count} weitere", "... and {count} more"},

    {C::MarketDataLive, "Nur live", "Live only"},
    {C::MarketDataFrozen, "Live, sonst letzter Schlusskurs", "Live, else the last close"},
    {C::MarketDataDelayed, "Live, sonst verzögert", "Live, else delayed"},
    {C::MarketDataDelayedFrozen, "Beste verfügbare Daten", "Best available data"},
    {C::MarketDataReport, "{setting} (TWS-Marktdatentyp {type})", "{setting} (TWS market data type {type})"},
    {C::MarketDataLine, "Marktdaten: {setting}", "Market data: {setting}"},

    {C::FilterNoBid, "kein Bid", "no bid"},
    {C::FilterBelowMinPremium, "Bid < min. Prämie", "bid < min. premium"},
    {C::FilterNoSpread, "kein Bid/Ask-Spread", "no bid/ask spread"},
    {C::FilterSpreadTooWide, "Spread zu groß", "spread too wide"},
    {C::FilterReturnTooLow, "Return zu niedrig", "return too low"},
    {C::FilterNoDelta, "kein Delta", "no delta"},
    {C::FilterOpenInterestTooLow, "Open Interest zu niedrig", "open interest too low"},
    {C::FilterStrikeOutOfRange, "Strike außerhalb Bereich", "strike out of range"},
    {C::FilterImplausible, "Unplausible Werte von TWS", "implausible values from TWS"},
    {C::FilterIvRankTooLow, "IV-Rank zu niedrig", "IV rank too low"},

    {C::DetailLabel, "{label}", "{label}"},
    {C::DetailBelowMinPremium, "{label}: Bid={bid:3}, Vorgabe min_premium={min_premium}",
     "{label}: bid={bid:3}, required min_premium={min_premium}"},
    {C::DetailNoSpread, "{label}: Bid/Ask nicht beide verfügbar – kann nicht gegen Max-Spread prüfen",
     "{label}: bid and ask not both available – cannot check against the maximum spread"},
    {C::DetailSpreadTooWide, "{label}: Spread={spread:3}, Vorgabe max={max}",
     "{label}: spread={spread:3}, required max={max}"},
    {C::DetailReturnTooLow, "{label}: annualized_return={return:4}, Vorgabe min={min}",
     "{label}: annualized_return={return:4}, required min={min}"},
    {C::DetailOpenInterestTooLow, "{label}: OI={oi}, Vorgabe min={min}", "{label}: OI={oi}, required min={min}"},
    {C::DetailStrikeOutOfRange, "{label}: strike={strike}, Vorgabe [{min}, {max}]",
     "{label}: strike={strike}, required [{min}, {max}]"},
    {C::DetailImplausible, "{label}: {problems}", "{label}: {problems}"},
    {C::ImplausibleBidAboveAsk, "Bid={bid} über Ask={ask}", "bid={bid} above ask={ask}"},
    {C::ImplausibleNotBelowStrike, "{field}={value} nicht unter dem Strike {strike}",
     "{field}={value} not below the strike {strike}"},
    {C::ImplausibleOutside, "{field}={value} außerhalb {range}", "{field}={value} outside {range}"},
    {C::ImplausibleValue, "{field}={value} unplausibel", "{field}={value} implausible"},
    {C::DetailIvRankTooLow, "{label}: iv_rank={rank:1}, Vorgabe min={min}", "{label}: iv_rank={rank:1}, required min={min}"},

    {C::StatusFound, "{found} Optionen gefunden, {after_filter} nach Filter",
     "{found} options found, {after_filter} after filter"},
    {C::StatusLoaded, "{tickers} geladen", "{tickers} loaded"},
    {C::StatusSkipped, "{ticker} übersprungen ({reason})", "{ticker} skipped ({reason})"},

    {C::ReportSourceIbScan, "IB Scan", "IB Scan"},
    {C::ReportSourceQuick, "Schnelle Optimierung", "Quick optimization"},
    {C::ReportTitle, "Ergebnis-Protokoll – {source}", "Result log – {source}"},
    {C::ReportTotals,
     "Gesamt: {qualified} qualifizierte Kontrakte, {with_market_data} mit Marktdaten, {after_filter} nach Filter.",
     "Total: {qualified} qualified contracts, {with_market_data} with market data, {after_filter} after filter."},
    {C::ReportLoaded, "Geladene Underlyings: {tickers}", "Loaded underlyings: {tickers}"},
    {C::ReportSkippedHeading, "Übersprungene Underlyings:", "Skipped underlyings:"},
    {C::ReportPricesHeading, "Kurse der Underlyings:", "Prices of the underlyings:"},
    {C::ReportHint, "Hinweis: {hint}", "Note: {hint}"},
    {C::ReportActiveOptions, "Aktive Optionen nach Filter: {count}", "Active options after filter: {count}"},
    {C::ReportTickerContracts, "{ticker}: {count} Kontrakte", "{ticker}: {count} contracts"},
    {C::ReportDataSourceHeading, "Datenquelle (Optionen im Portfolio):", "Data source (options in the portfolio):"},
    {C::ReportDeltaSourceHeading, "Delta-Quelle (Optionen im Portfolio):", "Delta source (options in the portfolio):"},
    {C::ReportFilteredHeading, "Ausgefilterte Kontrakte nach Gründen:", "Contracts filtered out, by reason:"},
    {C::ReportVolatilityHeading, "Volatilität der Underlyings:", "Volatility of the underlyings:"},
    {C::ReportVolatilityLine, "{ticker}: {figures}", "{ticker}: {figures}"},
    {C::ReportVolatilityLineNoRank, "{ticker}: {figures} – kein IV-Rank: {reason}",
     "{ticker}: {figures} – no IV rank: {reason}"},
    {C::ReportHistoryProblem, "Volatilitätsverlauf: {problem}", "Volatility history: {problem}"},

    {C::VolatilityIv, "IV {iv:1} %", "IV {iv:1} %"},
    {C::VolatilityIvRank, "IV-Rank {rank:1}", "IV rank {rank:1}"},
    {C::VolatilityIvPercentile, "IV-Perzentil {percentile:1}", "IV percentile {percentile:1}"},
    {C::VolatilityRange, "Spanne {low:1}–{high:1} %", "range {low:1}–{high:1} %"},
    {C::VolatilityHv30, "HV30 {hv:1} %", "HV30 {hv:1} %"},
    {C::VolatilityHistoryDays, "{days} Tage Verlauf {source}", "{days} days of history {source}"},
    {C::HistorySourceTws, "von TWS", "from TWS"},
    {C::HistorySourceDatabase, "aus der Datenbank", "from the database"},
    {C::HistorySourceScans, "aus eigenen Scans", "from our own scans"},
    {C::HistorySourceTest, "Testdaten", "from test data"},
    {C::HistoryNone, "kein Verlauf", "no history"},

    {C::VolatilityNoImpliedVolatility, "keine implizite Volatilität", "no implied volatility"},
    {C::VolatilityTooLittleHistory, "zu wenig IV-Verlauf ({days} Tage, mindestens {minimum})",
     "too little IV history ({days} days, at least {minimum})"},
    {C::VolatilityFlatHistory, "IV-Verlauf ohne Schwankung", "IV history without any change"},
    {C::VolatilityNoIvHistory, "TWS hat keinen IV-Verlauf für diesen Wert", "TWS has no IV history for this stock"},
    {C::VolatilityNoIvHistoryToday, "TWS hat keinen IV-Verlauf für diesen Wert (heute schon gefragt)",
     "TWS has no IV history for this stock (asked today already)"},
    {C::VolatilityNoPermissionToday, "keine Berechtigung für historische Daten (TWS hat heute schon abgelehnt)",
     "no permission for historical data (TWS refused today already)"},
    {C::VolatilityReasons, "{cause}; {reason}", "{cause}; {reason}"},

    {C::HistoryDbProblem, "Verlaufsdatenbank {path} {problem}", "History database {path} {problem}"},
    {C::HistoryDbLocked, "Verlaufsdatenbank {path} ist gesperrt, ein anderes Programm schreibt gerade ({problem})",
     "History database {path} is locked, another program is writing to it ({problem})"},
    {C::HistoryDbDamaged,
     "Verlaufsdatenbank {path} ist beschädigt oder keine SQLite-Datenbank ({problem}) und bleibt unverändert",
     "History database {path} is damaged or no SQLite database ({problem}) and is left unchanged"},
    {C::HistoryDbOtherThread, "wurde aus einem anderen Thread benutzt als dem, der sie geöffnet hat",
     "was used from another thread than the one that opened it"},
    {C::HistoryDbNoDriver, "kann nicht geöffnet werden: der SQLite-Treiber von Qt fehlt (Paket libqt6sql6-sqlite)",
     "cannot be opened: Qt's SQLite driver is missing (package libqt6sql6-sqlite)"},
    {C::HistoryDbMissing, "gibt es nicht", "does not exist"},
    {C::HistoryDbOpenFailed, "kann nicht geöffnet werden ({description})", "cannot be opened ({description})"},
    {C::HistoryDbSchemaMismatch, "hat Schema {version}, dieses Velmora liest Schema {expected}",
     "has schema {version}, this Velmora reads schema {expected}"},
    {C::HistoryDbNewerSchema, "stammt von einem neueren Velmora (Schema {version}, dieses kennt {newest}) und bleibt "
     "unverändert",
     "comes from a newer Velmora (schema {version}, this one knows {newest}) and is left unchanged"},
    {C::HistoryDbMigrationFailed, "Schema-Schritt {version} fehlgeschlagen: {description}",
     "schema step {version} failed: {description}"},
    {C::HistoryDbScanWithout, "{problem} – Scan ohne gespeicherten Verlauf", "{problem} – scan without stored history"},

    {C::OptNoPositions,
     "Keine Optionen zum Optimieren vorhanden. (0 Positionen übergeben – ggf. alle durch Scanner-Filter "
     "ausgefiltert.)",
     "No options to optimize. (0 positions given – perhaps all were removed by the scanner filters.)"},
    {C::OptNoOptionsInDeltaRange, "Keine Optionen im Delta-Bereich [{delta_min}, {delta_max}].",
     "No options in the delta range [{delta_min}, {delta_max}]."},
    {C::OptRunFailed, "NSGA-II Fehler: {description}", "NSGA-II error: {description}"},
    {C::OptCancelled, "Optimierung abgebrochen", "Optimization cancelled"},
    {C::OptNoSolutions, "NSGA-II fand keine Lösungen.", "NSGA-II found no solutions."},
    {C::OptNoSolutionsProblems, "NSGA-II fand keine Lösungen. Mögliche Probleme: {problems}",
     "NSGA-II found no solutions. Possible problems: {problems}"},
    {C::OptPossibleProblems, "Mögliche Probleme: {problems}", "Possible problems: {problems}"},
    {C::OptProblemMinCapitalAboveMargin, "min_capital ({min_capital}) > margin ({margin})",
     "min_capital ({min_capital}) > margin ({margin})"},
    {C::OptProblemMinCapitalAboveTotal, "min_capital ({min_capital}) > Gesamtkosten aller Optionen ({total:0})",
     "min_capital ({min_capital}) > total cost of all options ({total:0})"},
    {C::OptProblemMinContracts, "min_contracts ({min_contracts}) > verfügbare Optionen ({count})",
     "min_contracts ({min_contracts}) > available options ({count})"},
    {C::OptProblemMinUnderlyings, "min_underlyings ({min_underlyings}) > verfügbare Ticker ({count})",
     "min_underlyings ({min_underlyings}) > available tickers ({count})"},
    {C::OptSamplingImpossible,
     "Zufallsauswahl nicht möglich: {count} verwendbare Optionen, aber min_contracts {min_contracts} (es werden "
     "mehr Optionen als min_contracts benötigt)",
     "Random selection not possible: {count} usable options, but min_contracts {min_contracts} (more options than "
     "min_contracts are needed)"},
    {C::OptWorkerFailed, "Fehler im Optimierungs-Worker: {description}",
     "Error in the optimization worker: {description}"},

    {C::TwsRefused,
     "Verbindung abgelehnt – läuft TWS/IB Gateway, und ist die API-Schnittstelle auf diesem Port aktiviert?",
     "Connection refused – is TWS/IB Gateway running, with the API enabled on this port?"},
    {C::TwsConnectTimeout, "Zeitüberschreitung beim Verbindungsaufbau nach {seconds:g} s",
     "Timed out connecting after {seconds:g} s"},
    {C::TwsHostNotFound, "Host '{host}' nicht gefunden", "Host '{host}' not found"},
    {C::TwsConnectFailed, "Verbindungsaufbau fehlgeschlagen: {description}", "Connecting failed: {description}"},
    {C::TwsInterrupted, "Scan abgebrochen", "Scan cancelled"},
    {C::TwsHandshakeTimeout,
     "Zeitüberschreitung: TWS hat die Anmeldung nicht innerhalb von {seconds:g} s bestätigt (wartet in TWS ein "
     "Dialog auf die Freigabe der API-Verbindung?)",
     "Timed out: TWS did not confirm the login within {seconds:g} s (is a dialog in TWS waiting to accept the "
     "API connection?)"},
    {C::TwsNotConnected, "Nicht mit TWS verbunden", "Not connected to TWS"},
    {C::TwsIncompleteMessage, "TWS hat eine Nachricht nicht vollständig gesendet – Verbindung abgebrochen",
     "TWS did not send a message completely – connection closed"},
    {C::TwsClosedBeforeLogin,
     "TWS hat die Verbindung vor der Anmeldung geschlossen – die Client-ID {client_id} wird bereits verwendet, "
     "oder TWS hat die Verbindung abgelehnt (API-Einstellungen und vertrauenswürdige IP-Adressen in TWS prüfen)",
     "TWS closed the connection before the login – the client ID {client_id} is in use, or TWS refused the "
     "connection (check the API settings and the trusted IP addresses in TWS)"},
    {C::TwsClosedMidMessage, "TWS hat die Verbindung mitten in einer Nachricht geschlossen",
     "TWS closed the connection in the middle of a message"},
    {C::TwsClosedDuringScan, "TWS hat die Verbindung während des Scans geschlossen",
     "TWS closed the connection during the scan"},
    {C::TwsMalformedMessage, "Fehlerhafte Nachricht von TWS ({detail})", "Malformed message from TWS ({detail})"},
    {C::TwsSilent,
     "TWS antwortet nicht mehr – Scan abgebrochen (seit {seconds} s keine Nachricht, auch keine Antwort auf eine "
     "Zeitabfrage; die Verbindung ist noch offen)",
     "TWS no longer answers – scan cancelled (no message for {seconds} s, not even an answer to a time request; "
     "the connection is still open)"},
    {C::TwsOutageTooLong,
     "Verbindung zwischen TWS und den Servern von Interactive Brokers unterbrochen (TWS-Fehler 1100) und nicht "
     "innerhalb von {seconds:g} s wiederhergestellt – Scan abgebrochen",
     "Connection between TWS and the servers of Interactive Brokers lost (TWS error 1100) and not restored "
     "within {seconds:g} s – scan cancelled"},
    {C::TwsRedirected, "TWS leitet die Verbindung an einen anderen Server weiter – das wird nicht unterstützt",
     "TWS redirects the connection to another server – this is not supported"},
    {C::TwsTooOld, "TWS/IB Gateway ist zu alt: Serverversion {version}, benötigt wird mindestens {minimum}",
     "TWS/IB Gateway is too old: server version {version}, at least {minimum} is needed"},
    {C::TwsUnexpectedVersion, "Unerwartete Serverversion {version} (angefragt höchstens {maximum})",
     "Unexpected server version {version} (asked for at most {maximum})"},
    {C::TwsConnectivityLost,
     "Verbindung zwischen TWS und den Servern von Interactive Brokers unterbrochen (TWS-Fehler 1100) – Scan "
     "abgebrochen",
     "Connection between TWS and the servers of Interactive Brokers lost (TWS error 1100) – scan cancelled"},
    {C::TwsClientIdInUse,
     "Die Client-ID {client_id} wird bereits verwendet (TWS-Fehler 326) – bitte eine andere Client-ID wählen",
     "The client ID {client_id} is already in use (TWS error 326) – please choose another client ID"},
    {C::TwsConnectivityRestoredDataLost,
     "Verbindung zwischen TWS und den Servern von Interactive Brokers unterbrochen und ohne die laufenden "
     "Marktdaten wiederhergestellt (TWS-Fehler 1101) – Scan abgebrochen",
     "Connection between TWS and the servers of Interactive Brokers lost and restored without the running market "
     "data (TWS error 1101) – scan cancelled"},
    {C::TwsReset, "TWS hat die API-Verbindung zurückgesetzt ({error})", "TWS reset the API connection ({error})"},
    {C::TwsError, "TWS-Fehler {code}: {text}", "TWS error {code}: {text}"},
    {C::TwsDetailsTimeout, "Zeitüberschreitung: keine Antwort von TWS auf die Kontraktanfrage für {contract}",
     "Timed out: no answer from TWS to the contract request for {contract}"},
    {C::TwsDetailsRefused, "Kontraktanfrage für {contract} abgelehnt ({error})",
     "Contract request for {contract} refused ({error})"},
    {C::TwsChainTimeout, "Zeitüberschreitung: keine Antwort von TWS auf die Optionsketten-Anfrage für {symbol}",
     "Timed out: no answer from TWS to the option chain request for {symbol}"},
    {C::TwsChainRefused, "Optionsketten-Anfrage für {symbol} abgelehnt ({error})",
     "Option chain request for {symbol} refused ({error})"},
    {C::TwsOutageBegan,
     "Verbindung zwischen TWS und den Servern von Interactive Brokers unterbrochen (TWS-Meldung 1100) – warte bis "
     "zu {seconds:g} s auf die Wiederherstellung",
     "Connection between TWS and the servers of Interactive Brokers lost (TWS message 1100) – waiting up to "
     "{seconds:g} s for it to come back"},
    {C::TwsOutageEnded,
     "Verbindung zu den Servern von Interactive Brokers nach {seconds:g} s wiederhergestellt, Daten erhalten "
     "(TWS-Meldung 1102) – Scan läuft weiter",
     "Connection to the servers of Interactive Brokers restored after {seconds:g} s, data kept (TWS message "
     "1102) – the scan goes on"},
    {C::TwsLinesLimited,
     "TWS erlaubt nur {count} gleichzeitige Marktdatenzeilen (TWS-Fehler 101, andere Fenster belegen die übrigen) "
     "– weitere Anfragen warten auf freie Zeilen",
     "TWS allows only {count} simultaneous market data lines (TWS error 101, other windows use the rest) – "
     "further requests wait for free lines"},
    {C::TwsOutagesTooLong,
     "Verbindung zwischen TWS und den Servern von Interactive Brokers immer wieder unterbrochen (TWS-Fehler 1100), "
     "zusammen länger als {seconds:g} s – Scan abgebrochen",
     "Connection between TWS and the servers of Interactive Brokers lost again and again (TWS error 1100), for "
     "more than {seconds:g} s in all – scan cancelled"},
    {C::TwsAnswerTooLong, "{request} länger als {megabytes} MB – abgebrochen",
     "{request} longer than {megabytes} MB – given up"},
    {C::TwsDetailsRequest, "Antwort von TWS auf die Kontraktanfrage für {contract}",
     "Answer from TWS to the contract request for {contract}"},
    {C::TwsChainRequest, "Antwort von TWS auf die Optionsketten-Anfrage für {symbol}",
     "Answer from TWS to the option chain request for {symbol}"},
    {C::TwsChainTooLarge,
     "Optionskette von {symbol} ({exchange}) mit {expiries} Verfallsterminen und {strikes} Strikes – erlaubt sind "
     "höchstens {max_expiries} und {max_strikes}",
     "Option chain of {symbol} ({exchange}) with {expiries} expiries and {strikes} strikes – at most {max_expiries} "
     "and {max_strikes} are allowed"},
    {C::TwsHistoryNotPossible, "Verlaufsanfrage nicht möglich: {description}",
     "history request not possible: {description}"},
    {C::TwsHistoryTimeout, "keine Antwort von TWS auf die Verlaufsanfrage ({what}) innerhalb von {seconds:g} s",
     "no answer from TWS to the history request ({what}) within {seconds:g} s"},
    {C::TwsHistoryNoPermission, "keine Berechtigung für historische Daten ({error})",
     "no permission for historical data ({error})"},
    {C::TwsHistoryPacing, "Abfragelimit für historische Daten überschritten ({error})",
     "limit on historical data requests exceeded ({error})"},
    {C::TwsHistoryRefused, "Verlaufsanfrage abgelehnt ({error})", "history request refused ({error})"},
    {C::TwsPositionsTimeout,
     "Zeitüberschreitung: TWS hat die Positionsliste nicht innerhalb von {seconds} s abgeschlossen ({count} "
     "Positionen erhalten)",
     "Timed out: TWS did not complete the list of positions within {seconds} s ({count} positions received)"},
    {C::TwsPositionsUnavailable,
     "TWS kann die Positionen gerade nicht liefern, die Verbindung zu den Servern von Interactive Brokers fehlt "
     "({error})",
     "TWS cannot deliver the positions now: it has no connection to the servers of Interactive Brokers ({error})"},
    {C::TwsAccountSummaryTimeout,
     "Zeitüberschreitung: keine vollständige Antwort von TWS auf die Anfrage der Kontowerte nach {seconds} s",
     "Timed out: no complete answer from TWS to the request for the account values after {seconds} s"},
    {C::TwsAccountSummaryRefused, "Anfrage der Kontowerte abgelehnt ({error})",
     "Request for the account values refused ({error})"},
};

// Compares each row's code with its index. The enumerators have no explicit values and so count up
// from 0 without gaps: Text is 0, ScanConnecting 1, ScanConnected 2. With the rows of the last two
// swapped, index 1 would hold code 2 and the result would be false. A row left out in the middle
// shifts the later ones and fails in the same way.
constexpr bool in_code_order() {
    for (std::size_t i = 0; i < std::size(TEXTS); ++i)
        if (static_cast<std::size_t>(TEXTS[i].code) != i) return false;
    return true;
}
// This is what lets render_message use the code as an array index instead of searching. A repeated
// code fails too, since one code cannot equal two indexes.
static_assert(in_code_order(), "TEXTS lists every message code once, in the order of MessageCode");
// Catches rows absent at the end, which the order check cannot see. The count comes from the
// enumerator that MESSAGE_CODE_COUNT names in message.h, so a code appended after that one has to
// be named there as well as given its row here.
static_assert(MESSAGE_CODE_COUNT == std::size(TEXTS), "every message code has its texts");

// One pair for each label that source_label can translate. The German word is itself the key,
// compared byte for byte, so these labels have a table of their own beside the one for message
// codes.
struct SourceLabel {
    const char* stored;
    const char* english;
};

// The order of the rows carries no meaning, as no key occurs twice. A label without a row keeps
// its original wording in English too, so a new label needs a row here only to be translated.
constexpr SourceLabel SOURCE_LABELS[] = {
    {"Live", "Live"},         {"Letzte", "Last"},       {"Geschätzt", "Estimated"}, {"Markt", "Market"},
    {"Verzögert", "Delayed"}, {"Schlusskurs", "Close"}, {"Unbekannt", "Unknown"},
};

// Shared by both languages and by nested lists at every depth. A pattern such as
// "Ausschlussgründe: {reasons}" names its list once, whatever the length.
constexpr const char* LIST_SEPARATOR = ", ";

// Turns a real number into digits by the part after the colon of a placeholder: "g", a number of
// decimals, or nothing. The result does not depend on the language, and arg_text applies the
// number convention afterwards, so neither has to be known here.
std::string real_text(double value, std::string_view format) {
    // Has to be tested before the digits are read: in the loop below the letter would count as 'g'
    // - '0', which is 103 - 48 = 55 decimals.
    if (format == "g") {
        // 5.0 equals its floor and gives "5", while 2.5 has the floor 2 and goes on to
        // format_short. Infinity equals its own floor as well, so isfinite keeps it away from
        // llround, whose result would be unspecified. NaN equals nothing, not even its floor, and
        // fails the first test.
        if (std::floor(value) == value && std::isfinite(value)) return std::to_string(std::llround(value));
        return format_short(value);
    }
    if (!format.empty()) {
        int places = 0;
        // Reads the format as a decimal number, digit by digit: "3" gives 0 * 10 + 3 = 3, and "12"
        // would give 1 and then 12. The format comes from the patterns in TEXTS and not from a
        // message, so a pattern may have only digits or a single g after its colon.
        for (char c : format) places = places * 10 + (c - '0');
        return format_fixed(value, places);
    }
    return format_short(value);
}

// Writes one argument for its placeholder. The kind held by the argument decides, not the pattern,
// so the format has an effect on real numbers alone. For nested messages it calls render_message,
// which calls it again for their arguments; the recursion ends because a message owns its nested
// messages by value and so cannot contain itself.
std::string arg_text(const MessageArg& arg, std::string_view format, TextLanguage language, NumberConvention numbers) {
    switch (arg.kind()) {
        case MessageArg::Kind::Text:
            // This lets a pattern such as {return:4} take either a real number or the text "None":
            // the text is passed on and the 4 is ignored.
            return arg.text();
        case MessageArg::Kind::Integer:
            // Whole numbers skip the format and the number convention, so an error code such as
            // 1100 stays four plain digits. A placeholder like {seconds:g} accepts an integer as
            // well: 30 gives "30".
            return std::to_string(arg.integer());
        case MessageArg::Kind::Real:
            return in_convention(real_text(arg.real(), format), numbers);
        case MessageArg::Kind::Messages: {
            std::string out;
            for (const Message& m : arg.messages()) {
                // The test is on what has been written so far, not on the position: the first
                // message gets no separator in front, two give "a, b", and an empty list leaves
                // the text empty. Messages at the front that render to nothing leave no stray
                // separator either.
                if (!out.empty()) out += LIST_SEPARATOR;
                // Language and convention go down unchanged, so that all levels agree. In English,
                // a LogFilterReasons holding one ReasonCount of 12 for a FilterNoBid message grows
                // from the inside out: "no bid", then "no bid: 12", then "Reasons for exclusion:
                // no bid: 12".
                out += render_message(m, language, numbers);
            }
            return out;
        }
    }
    // Not reached while the four kinds are the only ones, since each case returns. A fifth kind
    // needs its own case, or its arguments would vanish from the text.
    return {};
}

}  // namespace

// Copies the pattern of the code from left to right and puts the argument of the same name in
// place of each {name} or {name:format}. It reads a view of the constant pattern and appends to a
// separate string, so neither the table nor the message changes. A code outside the table gives an
// empty text instead of an error. MessageError, FixedTextOrder and the stream output all build on
// the text made here.
std::string render_message(const Message& message, TextLanguage language, NumberConvention numbers) {
    const std::size_t index = static_cast<std::size_t>(message.code);
    // Stops a code cast from a number beyond the table before it is used as an index. A negative
    // value becomes a very large std::size_t in the conversion, so the one comparison covers both
    // ends.
    if (index >= std::size(TEXTS)) return {};
    // German is the answer for whatever is not English, so a further language would show German
    // until it is given a text of its own in Entry and a choice here.
    const std::string_view pattern = language == TextLanguage::English ? TEXTS[index].english : TEXTS[index].german;
    std::string out;
    std::size_t pos = 0;
    // pos is the first byte of the pattern not yet dealt with. For "{count} Optionen geladen" with
    // the count 12, the first round finds braces at 0 and 6, writes "12" and sets pos to 7; the
    // second finds no brace, writes " Optionen geladen" and stops. A pattern that ends in a
    // placeholder leaves through the loop condition instead.
    while (pos < pattern.size()) {
        const std::size_t open = pattern.find('{', pos);
        // The search starts at the opening brace, so a closing brace standing alone before it is
        // not mistaken for the end. Without an opening brace, close becomes npos too, and the one
        // test below covers both that case and a placeholder left unclosed.
        const std::size_t close = open == std::string_view::npos ? open : pattern.find('}', open);
        if (close == std::string_view::npos) {
            out += pattern.substr(pos);
            break;
        }
        out += pattern.substr(pos, open - pos);
        const std::string_view field = pattern.substr(open + 1, close - open - 1);
        const std::size_t colon = field.find(':');
        // Without a colon, substr up to npos takes the whole field, so {symbol} gives "symbol".
        // With one, "bid:3" splits at 3 into the name "bid" and the format "3". The colon in
        // "{label}: {problems}" lies outside the braces and plays no part.
        const std::string_view name = field.substr(0, colon);
        // The npos case needs its own branch: npos + 1 wraps to 0, so the whole field would become
        // the format, and {strike} would be read as having the format "strike".
        const std::string_view format = colon == std::string_view::npos ? std::string_view{} : field.substr(colon + 1);
        // A parameter the message lacks stays visible as its placeholder.
        if (const MessageArg* arg = message.arg(name))
            out += arg_text(*arg, format, language, numbers);
        else
            out += pattern.substr(open, close - open + 1);
        // Goes on behind the closing brace in the pattern, not in the output, so braces that an
        // argument brought along are not taken for placeholders.
        pos = close + 1;
    }
    return out;
}

// Goes back from a German text to its code, so that the message can be shown in either language:
// "kein Bid" gives FilterNoBid, which English writes as "no bid". Only an exact match of the whole
// text counts, case and spaces included. Anything else, an empty text among it, becomes a Text
// message that renders to the same words.
Message message_from_fixed_text(std::string_view text) {
    for (const Entry& e : TEXTS) {
        const std::string_view german = e.german;
        // Patterns with a placeholder are passed over because a finished text has the values
        // filled in: "12 Optionen geladen" does not equal "{count} Optionen geladen". A text that
        // did equal the pattern, braces and all, would yield a code without its arguments.
        if (e.code != MessageCode::Text && german == text && german.find('{') == std::string_view::npos)
            return Message{e.code, {}};
    }
    return text_message(std::string(text));
}

// Translates a source label for display. The table's keys are the labels as they come in, so for a
// language other than English the label is returned without a search. In English, "Verzögert"
// gives "Delayed", and a label not in the table falls through the loop to the same return.
std::string source_label(std::string_view source, TextLanguage language) {
    if (language == TextLanguage::English)
        for (const SourceLabel& s : SOURCE_LABELS)
            if (source == s.stored) return s.english;
    return std::string(source);
}

// Sorts by the default German text whatever language is on display, and by bytes rather than as a
// dictionary would: in UTF-8 an umlaut comes after z. Messages with the same text count as
// equivalent even when their codes differ, so FilterNoBid and a text message "kein Bid" would
// share one place in a map or set. Each comparison renders both messages anew.
bool FixedTextOrder::operator()(const Message& a, const Message& b) const {
    return render_message(a) < render_message(b);
}

// Passes no language or convention on, so a stream gets the fixed German text however the display
// is set; for another language, call render_message directly.
std::ostream& operator<<(std::ostream& out, const Message& message) { return out << render_message(message); }

}  // namespace velmora
