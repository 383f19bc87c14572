// Lyravo start page.
//
// The player drives this page by running script in it: it calls the global functions below
// by name, fills the fields of the "player" and "form1" forms, and sets the globals "lock"
// and "errorlock". Everything the player sends is untrusted text: it is only ever shown
// through textContent, never parsed as HTML.
//
// Every call is recorded in window.hostCalls and in the "Host calls" list; player behaviour
// grows inside the individual functions, each of which starts with record().
//
// The page asks the player for services through the "player" form: it writes the argument
// into "transmit", then the command word into "detect"; the player polls, runs the command and
// empties "detect". The "Commands" pane sends those by hand, so the page doubles as a test
// bench for the player.

'use strict';

// ---------------------------------------------------------------------------------------
// Call log

// A top-level var, so the list is also reachable as window.hostCalls.
var hostCalls = [];

var MAX_SHOWN_CALLS = 300;
var MASKED = '\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022';

function formatValue(value) {
    if (value === undefined) {
        return 'undefined';
    }
    try {
        var text = JSON.stringify(value);
        return text === undefined ? String(value) : text;
    } catch (e) {
        return String(value);
    }
}

function fieldValue(formName, fieldName) {
    var form = document.forms[formName];
    var field = form ? form.elements.namedItem(fieldName) : null;
    return field ? field.value : undefined;
}

// Records one call from the player. options.maskArgs lists argument positions that are
// secret (kept in hostCalls, masked on screen); options.fields lists "player" form fields
// whose current values the call works with.
function record(name, args, options) {
    options = options || {};
    var entry = { name: name, args: Array.prototype.slice.call(args) };
    if (options.fields) {
        entry.fields = {};
        options.fields.forEach(function (field) {
            entry.fields[field] = fieldValue('player', field);
        });
    }
    hostCalls.push(entry);
    showCall(entry, options.maskArgs || []);
    return entry;
}

function showCall(entry, maskArgs) {
    var list = document.getElementById('host-calls');
    if (!list) {
        return;
    }
    var shownArgs = entry.args.map(function (arg, index) {
        if (maskArgs.indexOf(index) >= 0 && arg !== '' && arg !== undefined && arg !== null) {
            return formatValue(MASKED);
        }
        return formatValue(arg);
    });

    var item = document.createElement('li');
    var call = document.createElement('div');
    call.className = 'call';
    call.textContent = entry.name + '(' + shownArgs.join(', ') + ')';
    call.title = call.textContent;
    item.appendChild(call);

    if (entry.fields) {
        var fields = document.createElement('div');
        fields.className = 'call-fields';
        fields.textContent = Object.keys(entry.fields)
            .map(function (field) {
                return field + '=' + formatValue(entry.fields[field]);
            })
            .join('  ');
        fields.title = fields.textContent;
        item.appendChild(fields);
    }

    list.appendChild(item);
    while (list.childElementCount > MAX_SHOWN_CALLS) {
        list.removeChild(list.firstElementChild);
    }
    showCallsLater(list);
}

// Scrolling makes the browser lay the page out; during a resize drag the host calls
// checkPlayerSize() twice a step, so the list scrolls once per frame, not once per call.
var callsShowPending = false;

function showCallsLater(list) {
    if (callsShowPending) {
        return;
    }
    callsShowPending = true;
    requestAnimationFrame(function () {
        callsShowPending = false;
        list.scrollTop = list.scrollHeight;
        setText('call-count', String(hostCalls.length));
    });
}

function setText(id, text) {
    var element = document.getElementById(id);
    // Skipping unchanged text keeps the periodic refreshes from redrawing for nothing.
    if (element && element.textContent !== text) {
        element.textContent = text;
    }
}

// ---------------------------------------------------------------------------------------
// Flags set by the player with plain assignments ("lock=false"). They are accessors on
// window so the page can show their current value; to the player they behave like
// ordinary global variables.

var pageFlags = { lock: true, errorlock: true };

Object.keys(pageFlags).forEach(function (flag) {
    Object.defineProperty(window, flag, {
        configurable: true,
        enumerable: true,
        get: function () {
            return pageFlags[flag];
        },
        set: function (value) {
            pageFlags[flag] = value;
            showFlag(flag);
        }
    });
});

function showFlag(flag) {
    var value = pageFlags[flag];
    setText('value-' + flag, formatValue(value));
    var badge = document.getElementById('flag-' + flag);
    if (badge) {
        badge.classList.toggle('off', !value);
    }
}

// ---------------------------------------------------------------------------------------
// Small visible effects, so the page reacts like a player while it is being developed

var messageTimer = null;

function showMessage(text) {
    var box = document.getElementById('message');
    if (!box) {
        return;
    }
    box.textContent = String(text);
    box.hidden = false;
    clearTimeout(messageTimer);
    messageTimer = setTimeout(function () {
        box.hidden = true;
    }, 3000);
}

function setTransport(state) {
    setText('transport', state);
}

// ---------------------------------------------------------------------------------------
// Fields

function fieldElement(formName, fieldName) {
    var form = document.forms[formName];
    return form ? form.elements.namedItem(fieldName) : null;
}

function setFieldValue(formName, fieldName, value) {
    var field = fieldElement(formName, fieldName);
    if (field) {
        field.value = value;
    }
}

// Line breaks matter to the player (it writes and expects CR LF), so the views mark each one
// with its own element (the text holds U+240D / U+240A; the style also labels them, as
// common fonts have no glyphs for those) and still break the line after LF to stay readable.
function showWithBreaks(element, text) {
    while (element.firstChild) {
        element.removeChild(element.firstChild);
    }
    text.split(/(\r|\n)/).forEach(function (part) {
        if (part === '\r' || part === '\n') {
            var mark = document.createElement('span');
            mark.className = part === '\r' ? 'break break-cr' : 'break break-lf';
            mark.textContent = part === '\r' ? '\u240d' : '\u240a';
            element.appendChild(mark);
            if (part === '\n') {
                element.appendChild(document.createTextNode('\n'));
            }
        } else if (part !== '') {
            element.appendChild(document.createTextNode(part));
        }
    });
}

var VIEWED_FIELDS = ['transmit', 'transmit2', 'playlistdata'];
var shownFieldValues = {};

function refreshFieldViews() {
    VIEWED_FIELDS.forEach(function (name) {
        var value = fieldValue('player', name);
        if (value === undefined) {
            value = '';
        }
        if (shownFieldValues[name] === value) {
            return;
        }
        shownFieldValues[name] = value;
        var view = document.getElementById('view-' + name);
        if (view) {
            showWithBreaks(view, value);
        }
        setText('length-' + name, value.length + ' chars');
    });
    refreshChannelStates();
}

// ---------------------------------------------------------------------------------------
// Benchmark markers: the server logs every request, so a request to /v2/event marks a point
// in the page's life in that log. Fire and forget; a page opened from disk simply has none.

function sendBenchEvent(name) {
    try {
        fetch('/v2/event?name=' + encodeURIComponent(name)).catch(function () {});
    } catch (e) {
        // No fetch, or a refused address: the marker is optional.
    }
}

// ---------------------------------------------------------------------------------------
// Playlist
//
// Text form, used for "playlistdata", "saveplaylist" and createPlaylist1(): one entry per
// line, "title<TAB>url", lines joined by CR LF. Empty lines are skipped when reading; a line
// without a TAB is an address used as its own title.

var playlist = [];
var playingIndex = -1;

function asText(value) {
    return value === undefined || value === null ? '' : String(value);
}

// A TAB or line break inside a title or address would split or shift entries in the text
// form, so entries never hold them.
function oneFieldOfLine(value) {
    return asText(value).replace(/[\t\r\n]/g, ' ');
}

// decodeHostText(text), which undoes the host's URL encoding for display, is the player
// page's own (server/www/hosttext.js); the page's module script makes it a global.

function playlistEntry(title, url) {
    return { title: oneFieldOfLine(title), url: oneFieldOfLine(url) };
}

function playlistText() {
    return playlist
        .map(function (entry) {
            return entry.title + '\t' + entry.url;
        })
        .join('\r\n');
}

function parsePlaylistText(text) {
    var entries = [];
    asText(text)
        .split('\n')
        .forEach(function (line) {
            line = line.replace(/\r+$/, '');
            if (line.trim() === '') {
                return;
            }
            var tab = line.indexOf('\t');
            if (tab < 0) {
                entries.push(playlistEntry(line, line));
            } else {
                entries.push(playlistEntry(line.slice(0, tab), line.slice(tab + 1)));
            }
        });
    return entries;
}

// Every change goes through here, so "playlistdata" always holds the current list.
function playlistChanged() {
    setFieldValue('player', 'playlistdata', playlistText());
    refreshFieldViews();
    showPlaylist();
}

function appendToPlaylist(title, url) {
    playlist.push(playlistEntry(title, url));
    return playlist.length - 1;
}

function removeFromPlaylist(index) {
    if (index < 0 || index >= playlist.length) {
        return;
    }
    playlist.splice(index, 1);
    if (index === playingIndex) {
        playingIndex = -1;
    } else if (index < playingIndex) {
        playingIndex -= 1;
    }
    playlistChanged();
}

function replacePlaylist(entries) {
    playlist = entries;
    playingIndex = -1;
    playlistChanged();
}

function showPlaylist() {
    var list = document.getElementById('playlist');
    setText('playlist-count', String(playlist.length));
    if (!list) {
        return;
    }
    while (list.firstChild) {
        list.removeChild(list.firstChild);
    }
    playlist.forEach(function (entry, index) {
        var item = document.createElement('li');
        item.className = index === playingIndex ? 'entry playing' : 'entry';

        var text = document.createElement('div');
        text.className = 'entry-text';
        var title = document.createElement('div');
        title.className = 'entry-title';
        title.textContent = entry.title;
        title.title = entry.title;
        var url = document.createElement('div');
        url.className = 'entry-url';
        url.textContent = entry.url;
        url.title = entry.url;
        text.appendChild(title);
        text.appendChild(url);

        var remove = document.createElement('button');
        remove.type = 'button';
        remove.className = 'entry-remove small';
        remove.textContent = '\u00d7';
        remove.title = 'Remove';
        remove.addEventListener('click', function () {
            removeFromPlaylist(index);
        });

        item.appendChild(text);
        item.appendChild(remove);
        list.appendChild(item);
    });
}

// ---------------------------------------------------------------------------------------
// Command channel to the player
//
// A channel is one field the player polls and empties once it has acted. A value is only
// written while the field is empty, so commands queue up instead of overwriting one the
// player has not taken yet. "exit" is never acknowledged; its queue waits until "detect" is
// emptied by hand (or the queue is cleared).

// One line per command; argumentLabel marks commands that take an argument in "transmit",
// argumentOf computes it when the command is sent instead of reading an input.
var PAGE_COMMANDS = [
    { word: 'message', argumentLabel: 'text', defaultArgument: 'Hello from the page' },
    { word: 'openfolder' },
    { word: 'url', argumentLabel: 'address', defaultArgument: 'https://example.org/' },
    { word: 'addfavoritechannel', argumentLabel: 'channel', defaultArgument: 'Lyravo "Live"' },
    { word: 'addfavoritestation', argumentLabel: 'station', defaultArgument: "Radio 'One' FM" },
    { word: 'encoder' },
    { word: 'showfavorites' },
    { word: 'showcharts' },
    { word: 'chat' },
    { word: 'sethq', argumentLabel: 'value' },
    { word: 'setsync', argumentLabel: 'value' },
    { word: 'autotweet' },
    { word: 'openskin' },
    { word: 'setskin', argumentLabel: 'archive URL', defaultArgument: location.origin + '/skins/blue.zip' },
    { word: 'login', argumentLabel: 'value' },
    { word: 'beginradioupdate', argumentLabel: 'station', defaultArgument: location.origin + '/radio/7.html' },
    { word: 'addfile' },
    { word: 'openfile' },
    { word: 'exit' },
    { word: 'openurl' },
    { word: 'addurl' },
    { word: 'stopradioupdate' },
    { word: 'prepare' },
    { word: 'playmode', argumentLabel: 'mode', defaultArgument: 'youtube180' },
    { word: 'fullscreen' },
    { word: 'saveplaylist', argumentLabel: 'current playlist', argumentOf: playlistText },
    { word: 'recallplaylist' },
    { word: 'cache' },
    { word: 'about' },
    { word: 'resize' }
];

var COMMAND_POLL_MS = 100;

function Channel(formName, fieldName, stateId) {
    this.formName = formName;
    this.fieldName = fieldName;
    this.stateId = stateId;
    this.queue = [];
    this.timer = null;
}

// item: { value, argument } where argument (a string or null) goes into "transmit" first.
Channel.prototype.send = function (item) {
    this.queue.push(item);
    this.pump();
};

Channel.prototype.pump = function () {
    // A missing field (undefined) takes nothing; the queue stays visible.
    if (fieldValue(this.formName, this.fieldName) === '' && this.queue.length > 0) {
        var item = this.queue.shift();
        if (item.argument !== null) {
            setFieldValue('player', 'transmit', item.argument);
        }
        setFieldValue(this.formName, this.fieldName, item.value);
        refreshFieldViews();
    }
    this.schedule();
    refreshChannelStates();
};

// Polls only while something is queued.
Channel.prototype.schedule = function () {
    var channel = this;
    if (this.queue.length === 0) {
        clearTimeout(this.timer);
        this.timer = null;
    } else if (this.timer === null) {
        this.timer = setTimeout(function () {
            channel.timer = null;
            channel.pump();
        }, COMMAND_POLL_MS);
    }
};

Channel.prototype.clear = function () {
    this.queue = [];
    this.schedule();
    refreshChannelStates();
};

Channel.prototype.stateText = function () {
    var current = fieldValue(this.formName, this.fieldName);
    if (current === undefined) {
        return 'field missing';
    }
    return current === '' ? 'idle' : formatValue(current) + ' waiting for the player';
};

var commandChannel = new Channel('player', 'detect', 'command-state');
var tagsChannel = new Channel('form1', 'tags', 'tags-state');

function describeQueued(item) {
    if (item.argument === null) {
        return item.value;
    }
    return item.value + '  \u2190 ' + formatValue(item.argument);
}

var shownQueue = null;

function refreshChannelStates() {
    [commandChannel, tagsChannel].forEach(function (channel) {
        var state = channel.stateText();
        setText(channel.stateId, state);
        var element = document.getElementById(channel.stateId);
        if (element) {
            element.classList.toggle('busy', state !== 'idle');
        }
    });

    var queued = commandChannel.queue.map(describeQueued).concat(
        tagsChannel.queue.map(function (item) {
            return 'tags: ' + item.value;
        }));
    var key = queued.join('\n');
    if (key === shownQueue) {
        return;
    }
    shownQueue = key;
    setText('command-queue-count', String(queued.length));
    var list = document.getElementById('command-queue');
    if (!list) {
        return;
    }
    while (list.firstChild) {
        list.removeChild(list.firstChild);
    }
    queued.forEach(function (text) {
        var item = document.createElement('li');
        item.textContent = text;
        item.title = text;
        list.appendChild(item);
    });
}

function sendCommand(word, argument) {
    commandChannel.send({ value: word, argument: argument === undefined ? null : argument });
}

function sendTags(text) {
    tagsChannel.send({ value: text, argument: null });
}

function commandArgument(command) {
    if (!command.argumentLabel) {
        return null;
    }
    if (command.argumentOf) {
        return command.argumentOf();
    }
    var input = document.getElementById('command-' + command.word + '-argument');
    return input ? input.value : '';
}

function buildCommandList() {
    var container = document.getElementById('command-list');
    if (!container) {
        return;
    }
    PAGE_COMMANDS.forEach(function (command) {
        var row = document.createElement('div');
        row.className = 'row command-row';

        var button = document.createElement('button');
        button.type = 'button';
        button.className = 'command';
        button.id = 'command-' + command.word;
        button.textContent = command.word;
        button.addEventListener('click', function () {
            sendCommand(command.word, commandArgument(command));
        });
        row.appendChild(button);

        if (command.argumentLabel && command.argumentOf) {
            var note = document.createElement('span');
            note.className = 'argument-note';
            note.id = 'command-' + command.word + '-argument';
            note.textContent = command.argumentLabel;
            row.appendChild(note);
        } else if (command.argumentLabel) {
            var input = document.createElement('input');
            input.type = 'text';
            input.id = 'command-' + command.word + '-argument';
            input.placeholder = command.argumentLabel;
            input.spellcheck = false;
            input.value = command.defaultArgument || '';
            input.setAttribute('aria-label', command.word + ' ' + command.argumentLabel);
            row.appendChild(input);
        }
        container.appendChild(row);
    });
}

function sendFreeCommand() {
    var word = document.getElementById('free-word').value;
    if (word === '') {
        // An empty "detect" means "nothing to do"; there is nothing to send.
        return;
    }
    var withArgument = document.getElementById('free-with-argument').checked;
    sendCommand(word, withArgument ? document.getElementById('free-argument').value : null);
}

function onClick(id, handler) {
    var element = document.getElementById(id);
    if (element) {
        element.addEventListener('click', handler);
    }
}

function addPlaylistEntryByHand() {
    var title = document.getElementById('playlist-new-title');
    var url = document.getElementById('playlist-new-url');
    if (title.value === '' && url.value === '') {
        return;
    }
    appendToPlaylist(title.value !== '' ? title.value : url.value, url.value);
    title.value = '';
    url.value = '';
    playlistChanged();
}

// ---------------------------------------------------------------------------------------
// Functions the player calls

function checkPlayerSize() {
    record('checkPlayerSize', arguments);
}

function loadHandler() {
    record('loadHandler', arguments);
}

function languageSet() {
    record('languageSet', arguments);
}

function checkFlash() {
    record('checkFlash', arguments);
    sendBenchEvent('initialised');
}

function defaultPlaymode() {
    record('defaultPlaymode', arguments);
}

function play() {
    record('play', arguments);
    setTransport('Playing');
}

function pause() {
    record('pause', arguments);
    setTransport('Paused');
}

function stop() {
    record('stop', arguments);
    setTransport('Stopped');
}

function getPrevPlaylist() {
    record('getPrevPlaylist', arguments);
}

function getNextPlaylist() {
    record('getNextPlaylist', arguments);
}

function reducePlayer() {
    record('reducePlayer', arguments);
}

function enlargePlayer() {
    record('enlargePlayer', arguments);
}

// The mini player shows the header and what is playing; the panes come back with the
// normal size.
function miniplayer() {
    record('miniplayer', arguments);
    document.body.classList.add('mini');
}

function miniplayerClose() {
    record('miniplayerClose', arguments);
    document.body.classList.remove('mini');
}

// The folder to import arrives in the "transmit" and "transmit2" fields: for each media
// file, "::LVFolder::" and its encoded file URL in one, the marker and its encoded name in
// the other, in the same order.
var FOLDER_MARKER = '::LVFolder::';

function folderEntries(text) {
    var entries = asText(text).split(FOLDER_MARKER);
    entries.shift(); // the text begins with a marker
    return entries;
}

function makeRequestFolder() {
    record('makeRequestFolder', arguments, { fields: ['transmit', 'transmit2'] });
    var urls = folderEntries(fieldValue('player', 'transmit'));
    var names = folderEntries(fieldValue('player', 'transmit2'));
    urls.forEach(function (url, index) {
        appendToPlaylist(index < names.length ? decodeHostText(names[index]) : url, url);
    });
    playlistChanged();
}

function transparentMessage(msg) {
    record('transparentMessage', arguments);
    showMessage(msg);
}

function addPlaylistFile(title, url) {
    record('addPlaylistFile', arguments);
    appendToPlaylist(title, url);
    playlistChanged();
}

function openPlaylistFile(title, url) {
    record('openPlaylistFile', arguments);
    playingIndex = appendToPlaylist(title, url);
    setText('song-name', asText(title));
    playlistChanged();
}

// Replaces the playlist with the text the player left in "playlistdata", or in "transmit"
// when called with 'test'.
function createPlaylist1(mode) {
    record('createPlaylist1', arguments);
    var source = mode === 'test' ? 'transmit' : 'playlistdata';
    replacePlaylist(parsePlaylistText(fieldValue('player', source)));
}

function tweet(user, password) {
    record('tweet', arguments, { maskArgs: [1] });
}

function loginPlayer(user, password) {
    record('loginPlayer', arguments, { maskArgs: [1] });
}

function searchTabSelect() {
    record('searchTabSelect', arguments);
}

// A search goes to the server like a real page's would; the server answers an empty result.
function makeRequest(kind, text) {
    record('makeRequest', arguments);
    showMessage('Searching for ' + asText(text));
    try {
        fetch('/v2/search?kind=' + encodeURIComponent(asText(kind)) + '&q=' +
              encodeURIComponent(asText(text))).catch(function () {});
    } catch (e) {
        // A page opened from disk has no server to ask.
    }
}

function makeRequestImportFromResults(value) {
    record('makeRequestImportFromResults', arguments);
    showMessage('Importing ' + asText(value));
}

function makeRequestFavorites(value) {
    record('makeRequestFavorites', arguments);
}

function makeRequestPlaylist(value) {
    record('makeRequestPlaylist', arguments);
}

function updateSongName(title) {
    record('updateSongName', arguments);
    setText('song-name', String(title));
}

function loadNewVideo(url) {
    record('loadNewVideo', arguments);
}

function addPlaylistItem(a, b, target) {
    record('addPlaylistItem', arguments);
}

// The argument is markup from the player; it is shown as text on purpose.
function changeTrackBar(html) {
    record('changeTrackBar', arguments);
    setText('track-bar', String(html));
}

function setVolume(value) {
    record('setVolume', arguments);
    setText('volume', String(value));
}

// The station arrives encoded by the host.
function getStation(value) {
    record('getStation', arguments);
    var station = decodeHostText(value);
    setText('song-name', station);
    showMessage('Tuning in to ' + station);
}

// ---------------------------------------------------------------------------------------
// Page set-up

// The forms only carry data; submitting one would navigate away from the page.
Array.prototype.forEach.call(document.forms, function (form) {
    form.addEventListener('submit', function (event) {
        event.preventDefault();
    });
});

Object.keys(pageFlags).forEach(showFlag);

buildCommandList();
onClick('tags-showconsole', function () {
    sendTags('showConsole()');
});
onClick('tags-rules', function () {
    sendTags('Lyravo Rules!');
});
onClick('free-send', sendFreeCommand);
onClick('command-queue-clear', function () {
    commandChannel.clear();
    tagsChannel.clear();
});
onClick('playlist-clear', function () {
    replacePlaylist([]);
});
onClick('playlist-add', addPlaylistEntryByHand);

showPlaylist();
refreshFieldViews();
// The player writes fields without any event the page could listen to.
setInterval(refreshFieldViews, 250);

window.addEventListener('load', function () {
    sendBenchEvent('loaded');
});
