// Lyravo start page.
//
// The player drives this page by running script in it: it calls the global functions below
// by name, fills the fields of the "player" and "form1" forms, and sets the globals "lock"
// and "errorlock". Everything the player sends is untrusted text: it is only ever shown
// through textContent, never parsed as HTML.
//
// For now every call is recorded in window.hostCalls and in the "Host calls" list; player
// behaviour grows inside the individual functions, each of which starts with record().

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
    list.scrollTop = list.scrollHeight;
    setText('call-count', String(hostCalls.length));
}

function setText(id, text) {
    var element = document.getElementById(id);
    if (element) {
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

function miniplayer() {
    record('miniplayer', arguments);
}

function miniplayerClose() {
    record('miniplayerClose', arguments);
}

// The folder to import arrives in the "transmit" and "transmit2" fields.
function makeRequestFolder() {
    record('makeRequestFolder', arguments, { fields: ['transmit', 'transmit2'] });
}

function transparentMessage(msg) {
    record('transparentMessage', arguments);
    showMessage(msg);
}

function addPlaylistFile(title, url) {
    record('addPlaylistFile', arguments);
}

function openPlaylistFile(title, url) {
    record('openPlaylistFile', arguments);
}

// Called without arguments, or with 'test'.
function createPlaylist1(mode) {
    record('createPlaylist1', arguments);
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

function makeRequest(kind, text) {
    record('makeRequest', arguments);
}

function makeRequestImportFromResults(value) {
    record('makeRequestImportFromResults', arguments);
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

function getStation(value) {
    record('getStation', arguments);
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
