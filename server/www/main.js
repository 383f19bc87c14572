// Lyravo start page: a media player that plays the server's demo catalogue, the demo radio
// station, typed addresses and local files the player hands over.
//
// The player drives this page by running script in it: it calls the global functions of
// pagefunctions.js, set on window below, fills the fields of the "player" and "form1" forms and
// sets the globals "lock" and "errorlock". The page asks the player for services through the
// command channel (channel.js). Everything the player or a link sends is shown as text.

import { asText, formatTime, looksLikeVideo, mediaAddress, titleOfAddress } from './hosttext.js';
import { sendCommand, sendTags, setFieldValue } from './channel.js';
import { entry, parsePlaylistText, playlistText } from './playlist.js';
import { pageFunctions as hostFunctions } from './pagefunctions.js';

const $ = (id) => document.getElementById(id);
const PAGE_TITLE = 'Lyravo Player';
const STATION_NAME = 'Lyravo Demo Radio';

// ---------------------------------------------------------------------------------------
// State

const state = {
    playlist: [], // entries {title, url, kind}
    results: [], // the catalogue items last listed
    // What plays: the list it comes from ('playlist', 'results' or null for a single item),
    // its index there, and the item itself.
    source: null,
    index: -1,
    current: null,
    radio: false, // the current item is the station, followed by the player's radio window
    failedInRow: 0,
    mode: '', // the play mode last announced to the player
};

const media = () => $('media');

// ---------------------------------------------------------------------------------------
// Small helpers

function setText(id, text) {
    const element = $(id);
    if (element && element.textContent !== text) {
        element.textContent = text;
    }
}

let toastTimer = null;

// The one timer that outlives a user action: it hides the message and ends.
function showMessage(text) {
    const box = $('toast');
    box.textContent = asText(text);
    box.hidden = false;
    clearTimeout(toastTimer);
    toastTimer = setTimeout(() => {
        box.hidden = true;
        toastTimer = null;
    }, 3500);
}

// Benchmark markers: the server logs every request, so a request to /v2/event marks a point
// in the page's life in that log.
function sendBenchEvent(name) {
    fetch('/v2/event?name=' + encodeURIComponent(name)).catch(() => {});
}

function element(tag, className, text) {
    const node = document.createElement(tag);
    if (className) node.className = className;
    if (text !== undefined) node.textContent = text;
    return node;
}

function button(text, title, onClick) {
    const node = element('button', 'small', text);
    node.type = 'button';
    node.title = title;
    node.addEventListener('click', (event) => {
        event.stopPropagation();
        onClick();
    });
    return node;
}

// ---------------------------------------------------------------------------------------
// Now playing and the page title (the player's taskbar window shows the title)

function showNowPlaying(title, detail) {
    const shown = asText(title);
    setText('now-title', shown || 'Nothing playing');
    setText('now-detail', asText(detail));
    setText('artwork-title', shown);
    document.title = shown ? shown + ' \u2013 ' + PAGE_TITLE : PAGE_TITLE;
}

function showTransport() {
    const playing = !media().paused && !media().ended;
    $('btn-play').title = playing ? 'Pause' : 'Play';
    document.body.classList.toggle('playing', playing);
}

function showTime() {
    const m = media();
    const duration = Number.isFinite(m.duration) ? m.duration : 0;
    const seek = $('seek');
    if (String(seek.max) !== String(duration)) {
        seek.max = String(duration);
    }
    if (!seek.matches(':active')) {
        seek.value = String(m.currentTime);
    }
    seek.disabled = duration === 0;
    setText('time-now', formatTime(m.currentTime));
    setText('time-total', duration ? formatTime(duration) : state.radio ? 'live' : '0:00');
}

// ---------------------------------------------------------------------------------------
// Playing

function announcePlaymode(mode) {
    if (mode !== state.mode) {
        state.mode = mode;
        sendCommand('playmode', mode);
    }
}

function listOf(source) {
    return source === 'playlist' ? state.playlist : source === 'results' ? state.results : [];
}

// Plays one item: {title, url, kind, artist?}. from: the list and index it belongs to.
function playItem(item, source, index, options = {}) {
    const address = mediaAddress(item.url);
    if (!address) {
        showMessage('Cannot play "' + item.title + '": not a playable address.');
        return false;
    }
    const wasRadio = state.radio;
    state.current = item;
    state.source = source;
    state.index = index;
    state.radio = !!options.radio;
    if (wasRadio && !state.radio) {
        sendCommand('stopradioupdate');
    }
    const video = item.kind === 'video' || looksLikeVideo(item.url);
    document.body.classList.toggle('video', video);
    // A video's mini layout follows its height, known once its header is read.
    if (!video) {
        announcePlaymode('asx');
    }
    const m = media();
    m.src = address;
    m.play().catch(() => {
        // Failures arrive as the element's error event.
    });
    showNowPlaying(item.title, item.artist || (state.radio ? STATION_NAME : ''));
    showPlaylist();
    showResults();
    return true;
}

function playAt(source, index) {
    const list = listOf(source);
    if (index < 0 || index >= list.length) {
        return false;
    }
    return playItem(list[index], source, index);
}

function step(direction) {
    const list = listOf(state.source);
    if (list.length === 0) {
        return false;
    }
    let index = state.index + direction;
    if (index < 0 || index >= list.length) {
        return false;
    }
    return playAt(state.source, index);
}

async function playCatalogueFromStart() {
    if (state.results.length === 0) {
        await search('');
    }
    if (state.results.length > 0) {
        playAt('results', 0);
    } else {
        showMessage('The catalogue is empty.');
    }
}

function doPlay() {
    const m = media();
    if (state.current && m.src) {
        if (m.ended) {
            m.currentTime = 0;
        }
        m.play().catch(() => {});
    } else if (state.playlist.length > 0) {
        playAt('playlist', 0);
    } else {
        playCatalogueFromStart();
    }
}

function doPause() {
    media().pause();
}

function doStop() {
    const m = media();
    m.pause();
    if (state.radio) {
        sendCommand('stopradioupdate');
        state.radio = false;
        m.removeAttribute('src');
        m.load();
        state.current = null;
        showNowPlaying('', '');
    } else if (m.src) {
        m.currentTime = 0;
    }
    showTransport();
    showTime();
}

function onMediaEnded() {
    state.failedInRow = 0;
    if (state.radio) {
        showMessage('The stream stopped.');
        state.radio = false;
        sendCommand('stopradioupdate');
    }
    if (!step(1)) {
        showTransport();
    }
}

function onMediaError() {
    if (!state.current) {
        return;
    }
    const title = state.current.title;
    showMessage(state.radio ? 'The stream stopped: ' + title : 'Cannot play "' + title + '".');
    state.failedInRow += 1;
    // Go on with the next item, but never round a list of items that all fail.
    if (state.failedInRow <= listOf(state.source).length) {
        if (step(1)) {
            return;
        }
    }
    state.failedInRow = 0;
    showTransport();
}

function setVolumePercent(percent) {
    const value = Math.max(0, Math.min(100, Number(percent)));
    if (!Number.isFinite(value)) {
        return;
    }
    media().volume = value / 100;
    $('volume').value = String(value);
}

// ---------------------------------------------------------------------------------------
// Playlist

function playlistChanged() {
    // The player keeps the last non-empty text; an empty playlist leaves it be.
    setFieldValue('player', 'playlistdata', playlistText(state.playlist));
    showPlaylist();
}

function addToPlaylist(title, url, kind) {
    const text = asText(url);
    state.playlist.push(entry(asText(title) || titleOfAddress(text), text, kind));
    return state.playlist.length - 1;
}

function removeFromPlaylist(index) {
    state.playlist.splice(index, 1);
    if (state.source === 'playlist') {
        if (index === state.index) {
            state.source = null;
        } else if (index < state.index) {
            state.index -= 1;
        }
    }
    playlistChanged();
}

function replacePlaylist(text, what) {
    try {
        state.playlist = parsePlaylistText(text);
    } catch (e) {
        state.playlist = [];
        showMessage('The ' + what + ' could not be read (' + e.message + ') and was left out.');
    }
    if (state.source === 'playlist') {
        state.source = null;
    }
    playlistChanged();
}

function showPlaylist() {
    const list = $('playlist');
    setText('playlist-count', String(state.playlist.length));
    list.replaceChildren();
    state.playlist.forEach((item, index) => {
        const row = element('li', 'entry');
        if (state.source === 'playlist' && index === state.index) {
            row.classList.add('current');
        }
        const text = element('div', 'entry-text');
        text.append(element('div', 'entry-title', item.title));
        row.append(text);
        row.title = item.title;
        row.addEventListener('dblclick', () => playAt('playlist', index));
        row.append(button('\u25b6', 'Play', () => playAt('playlist', index)));
        row.append(button('\u00d7', 'Remove', () => removeFromPlaylist(index)));
        list.append(row);
    });
}

// ---------------------------------------------------------------------------------------
// Catalogue

let searchSerial = 0;

async function search(text) {
    const serial = ++searchSerial;
    const query = asText(text);
    setText('results-note', query ? 'Searching for \u201c' + query + '\u201d\u2026' : 'Loading the catalogue\u2026');
    let items = [];
    try {
        const response = await fetch('/v2/search?kind=1&q=' + encodeURIComponent(query));
        items = response.ok ? await response.json() : [];
    } catch (e) {
        items = [];
    }
    if (serial !== searchSerial) {
        return;
    }
    state.results = Array.isArray(items)
        ? items.map((i) => ({ title: asText(i.title), artist: asText(i.artist), url: asText(i.url),
                              kind: asText(i.kind), seconds: Number(i.seconds) || 0 }))
        : [];
    if (state.source === 'results') {
        state.source = null;
    }
    setText('results-note', state.results.length === 0
        ? 'Nothing found' + (query ? ' for \u201c' + query + '\u201d.' : '.')
        : query ? state.results.length + ' found for \u201c' + query + '\u201d' : 'Demo catalogue');
    showResults();
}

function showResults() {
    const list = $('results');
    list.replaceChildren();
    state.results.forEach((item, index) => {
        const row = element('li', 'entry');
        if (state.source === 'results' && index === state.index) {
            row.classList.add('current');
        }
        const text = element('div', 'entry-text');
        text.append(element('div', 'entry-title', item.title));
        text.append(element('div', 'entry-artist',
                            item.artist + ' \u00b7 ' + formatTime(item.seconds) + (item.kind === 'video' ? ' \u00b7 video' : '')));
        row.append(text);
        row.addEventListener('dblclick', () => playAt('results', index));
        row.append(button('\u25b6', 'Play', () => playAt('results', index)));
        row.append(button('+', 'Add to the playlist', () => {
            addToPlaylist(item.title, item.url, item.kind);
            playlistChanged();
            showMessage('Added \u201c' + item.title + '\u201d to the playlist.');
        }));
        row.append(button('\u2665', 'Add the artist to your favourite channels',
                          () => sendCommand('addfavoritechannel', item.artist)));
        list.append(row);
    });
}

async function importResults(query, note) {
    await search(query);
    state.results.forEach((item) => addToPlaylist(item.title, item.url, item.kind));
    playlistChanged();
    showMessage(state.results.length + ' tracks of \u201c' + query + '\u201d added to the playlist' + (note || '.'));
}

function selectTab(id) {
    for (const tab of document.querySelectorAll('.tab')) {
        const selected = tab.id === id;
        tab.classList.toggle('selected', selected);
        $(tab.dataset.panel).hidden = !selected;
    }
}

// ---------------------------------------------------------------------------------------
// Radio

function stationAddress() {
    return location.origin + '/stream/lyravo.mp3';
}

// The status page beside a station's stream.
function statusAddressOf(stream) {
    try {
        return new URL('status.html', stream).href;
    } catch (e) {
        return '';
    }
}

function tuneIn(stream, name) {
    const played = playItem({ title: name || STATION_NAME, url: stream, kind: '' }, null, -1, { radio: true });
    if (played) {
        const status = statusAddressOf(stream);
        if (status) {
            sendCommand('beginradioupdate', status);
        }
        setText('radio-note', 'Tuned in to ' + (name || STATION_NAME));
    }
}

// A station favourite is "name | stream address"; a bare address is its own name.
function stationEntry() {
    return STATION_NAME + ' | ' + stationAddress();
}

function parseStation(text) {
    const bar = text.lastIndexOf(' | ');
    return bar < 0 ? { name: titleOfAddress(text), stream: text.trim() }
                   : { name: text.slice(0, bar), stream: text.slice(bar + 3).trim() };
}

// ---------------------------------------------------------------------------------------
// Settings and tools menu: every service of the player by hand

const MENU = [
    ['Files', [
        ['Add files\u2026', () => sendCommand('addfile')],
        ['Open files\u2026', () => sendCommand('openfile')],
        ['Open folder\u2026', () => sendCommand('openfolder')],
        ['Open URL\u2026', () => sendCommand('openurl')],
        ['Add URL\u2026', () => sendCommand('addurl')],
        ['Save playlist\u2026', () => sendCommand('saveplaylist', playlistText(state.playlist))],
        ['Load playlist\u2026', () => sendCommand('recallplaylist')],
    ]],
    ['Window', [
        ['Full size', () => sendCommand('fullscreen')],
        ['Leave the reduced shape', () => sendCommand('resize')],
        ['Exit', () => sendCommand('exit')],
    ]],
    ['Skins', [
        ['Default skin', () => sendCommand('setskin', location.origin + '/skins/default.zip')],
        ['Blue skin', () => sendCommand('setskin', location.origin + '/skins/blue.zip')],
        ['Skin from a folder\u2026', () => sendCommand('openskin')],
    ]],
    ['Community', [
        ['Favourites', () => sendCommand('showfavorites')],
        ['Chat', () => sendCommand('chat')],
        ['Charts', () => sendCommand('showcharts')],
        ['AutoTweet\u2026', () => sendCommand('autotweet')],
        ['Sign in\u2026', () => sendCommand('login', '')],
        ['Lyravo on the web', () => sendCommand('url', location.origin + '/register.php')],
    ]],
    ['Settings', [
        ['High quality on', () => sendCommand('sethq', '1')],
        ['High quality off', () => sendCommand('sethq', '0')],
        ['Sync on', () => sendCommand('setsync', 'on')],
        ['Sync off', () => sendCommand('setsync', 'off')],
    ]],
    ['Tools', [
        ['Encoder', () => sendCommand('encoder')],
        ['Check for updates', () => sendCommand('upgrade')],
        ['Clear the cache', () => sendCommand('cache')],
        ['Console', () => sendTags('showConsole()')],
        ['Say something nice', () => sendTags('Lyravo Rules!')],
        ['Test message', () => sendCommand('message', 'Hello from the Lyravo page')],
        ['Prepare About', () => sendCommand('prepare')],
        ['About Lyravo', () => sendCommand('about')],
    ]],
];

function buildMenu() {
    const menu = $('menu');
    for (const [group, items] of MENU) {
        const section = element('div', 'menu-group');
        section.append(element('div', 'menu-heading', group));
        for (const [label, action] of items) {
            const item = element('button', 'menu-item', label);
            item.type = 'button';
            item.setAttribute('role', 'menuitem');
            item.addEventListener('click', () => {
                closeMenu();
                action();
            });
            section.append(item);
        }
        menu.append(section);
    }
}

function closeMenu() {
    $('menu').hidden = true;
    $('menu-button').setAttribute('aria-expanded', 'false');
}

function toggleMenu() {
    const menu = $('menu');
    menu.hidden = !menu.hidden;
    $('menu-button').setAttribute('aria-expanded', String(!menu.hidden));
}

// ---------------------------------------------------------------------------------------
// Functions the player calls

const pageFunctions = hostFunctions({
    $, state, STATION_NAME, sendBenchEvent, announcePlaymode, doPlay, doPause, doStop, step,
    closeMenu, addToPlaylist, playlistChanged, showMessage, playAt, replacePlaylist,
    selectTab, search, importResults, showNowPlaying, playItem, element, setVolumePercent,
    parseStation, tuneIn,
});

// The player sets these with plain assignments before some calls; the page has no use for
// them beyond keeping them defined.
window.lock = true;
window.errorlock = true;
Object.assign(window, pageFunctions);
// For tests and the console: what the page holds and plays.
window.lyravoPage = { state, playAt, search };

// ---------------------------------------------------------------------------------------
// Set-up

function onClick(id, handler) {
    $(id).addEventListener('click', handler);
}

function setUp() {
    // The forms only carry data; submitting one would navigate away from the page.
    for (const form of document.forms) {
        form.addEventListener('submit', (event) => event.preventDefault());
    }
    $('search-form').addEventListener('submit', () => search($('search-text').value));
    for (const tab of document.querySelectorAll('.tab')) {
        tab.addEventListener('click', () => selectTab(tab.id));
    }

    const m = media();
    for (const name of ['play', 'pause', 'playing', 'emptied']) {
        m.addEventListener(name, showTransport);
    }
    for (const name of ['timeupdate', 'durationchange', 'loadedmetadata', 'emptied']) {
        m.addEventListener(name, showTime);
    }
    m.addEventListener('playing', () => {
        state.failedInRow = 0;
    });
    m.addEventListener('loadedmetadata', () => {
        if (m.videoHeight > 0) {
            announcePlaymode(m.videoHeight <= 180 ? 'youtube180' : 'youtube240');
        }
    });
    m.addEventListener('ended', onMediaEnded);
    m.addEventListener('error', onMediaError);

    onClick('btn-play', () => (m.paused || m.ended ? doPlay() : doPause()));
    onClick('btn-stop', doStop);
    onClick('btn-prev', () => step(-1));
    onClick('btn-next', () => step(1));
    $('seek').addEventListener('input', () => {
        if (Number.isFinite(m.duration)) {
            m.currentTime = Number($('seek').value);
        }
    });
    $('volume').addEventListener('input', () => setVolumePercent($('volume').value));

    onClick('pl-addfile', () => sendCommand('addfile'));
    onClick('pl-openfile', () => sendCommand('openfile'));
    onClick('pl-openfolder', () => sendCommand('openfolder'));
    onClick('pl-addurl', () => sendCommand('addurl'));
    onClick('pl-openurl', () => sendCommand('openurl'));
    onClick('pl-save', () => sendCommand('saveplaylist', playlistText(state.playlist)));
    onClick('pl-recall', () => sendCommand('recallplaylist'));
    onClick('pl-clear', () => {
        state.playlist = [];
        if (state.source === 'playlist') state.source = null;
        playlistChanged();
    });

    onClick('radio-tune', () => tuneIn(stationAddress(), STATION_NAME));
    onClick('radio-favorite', () => sendCommand('addfavoritestation', stationEntry()));
    onClick('radio-favorites', () => sendCommand('showfavorites'));

    buildMenu();
    onClick('menu-button', (event) => {
        event.stopPropagation();
        toggleMenu();
    });
    document.addEventListener('click', (event) => {
        if (!$('menu').hidden && !$('menu').contains(event.target)) closeMenu();
    });
    document.addEventListener('keydown', (event) => {
        if (event.key === 'Escape') closeMenu();
    });

    setVolumePercent($('volume').value);
    showPlaylist();
    showTime();
    showTransport();
    search('');
}

setUp();
window.addEventListener('load', () => sendBenchEvent('loaded'));
