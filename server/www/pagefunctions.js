// The functions the player calls by running script in the page: the page's side of the host
// interface, by the names the player uses. Each maps a call onto what the page does (main.js),
// which hands its operations in; everything the player sends is taken as text.

import { asText, decodeHostText, displayText, titleOfAddress } from './hosttext.js';
import { fieldValue } from './channel.js';

const FOLDER_MARKER = '::LVFolder::';

export function pageFunctions(page) {
    const {
        $, state, STATION_NAME, sendBenchEvent, announcePlaymode, doPlay, doPause, doStop, step,
        closeMenu, addToPlaylist, playlistChanged, showMessage, playAt, replacePlaylist,
        selectTab, search, importResults, showNowPlaying, playItem, element, setVolumePercent,
        parseStation, tuneIn,
    } = page;
    return {
        // Layout follows the window through CSS; a resize drag calls this twice a step, so it
        // does nothing that makes the page lay itself out.
        checkPlayerSize() {},
        loadHandler() {},
        languageSet() {
            // The skin's language script may leave its texts and theme in lyravoSkin.
            const skin = window.lyravoSkin || {};
            document.body.dataset.theme = asText(skin.theme) || 'default';
            const texts = skin.texts || {};
            for (const id of Object.keys(texts)) {
                const target = $(id);
                if (target && typeof texts[id] === 'string') {
                    target.textContent = texts[id];
                }
            }
        },
        checkFlash() {
            sendBenchEvent('initialised');
        },
        defaultPlaymode() {
            announcePlaymode('asx');
        },
        play: doPlay,
        pause: doPause,
        stop: doStop,
        getPrevPlaylist() {
            step(-1);
        },
        getNextPlaylist() {
            step(1);
        },
        reducePlayer() {
            document.body.classList.remove('large');
        },
        enlargePlayer() {
            document.body.classList.add('large');
        },
        miniplayer() {
            closeMenu();
            document.body.classList.add('mini');
        },
        miniplayerClose() {
            document.body.classList.remove('mini');
        },
        makeRequestFolder() {
            const split = (text) => asText(text).split(FOLDER_MARKER).slice(1);
            const urls = split(fieldValue('player', 'transmit'));
            const names = split(fieldValue('player', 'transmit2'));
            urls.forEach((url, index) => {
                const name = index < names.length ? decodeHostText(names[index]) : '';
                addToPlaylist(name.replace(/\.[^.]*$/, '') || titleOfAddress(url), url);
            });
            playlistChanged();
            showMessage(urls.length === 0 ? 'No media files in that folder.'
                                          : urls.length + ' files added to the playlist.');
        },
        transparentMessage(msg) {
            showMessage(msg);
        },
        addPlaylistFile(title, url) {
            addToPlaylist(title, url);
            playlistChanged();
        },
        openPlaylistFile(title, url) {
            const index = addToPlaylist(title, url);
            playlistChanged();
            playAt('playlist', index);
        },
        createPlaylist1(mode) {
            if (mode === 'test') {
                replacePlaylist(fieldValue('player', 'transmit'), 'playlist file');
            } else {
                replacePlaylist(fieldValue('player', 'playlistdata'), 'saved playlist');
            }
        },
        tweet(user) {
            // The password stays with the player; the page only says who posts.
            if (state.current) {
                showMessage('AutoTweet as ' + asText(user) + ': now playing ' + state.current.title);
            }
        },
        // The login window's values: the page signs in on the web site's sign-in page.
        loginPlayer(user, password) {
            const name = asText(user);
            const body = new URLSearchParams({ txt1: name, txt2: asText(password) });
            fetch('/signin.php', { method: 'POST', body })
                .then((answer) => showMessage(answer.ok ? 'Signed in as ' + name : 'Signing in failed.'))
                .catch(() => showMessage('Signing in failed: the web site did not answer.'));
        },
        searchTabSelect() {
            selectTab('tab-search');
        },
        makeRequest(kind, text) {
            const query = asText(text);
            $('search-text').value = query;
            selectTab('tab-search');
            search(query);
        },
        makeRequestImportFromResults(value) {
            selectTab('tab-search');
            importResults(displayText(value));
        },
        makeRequestFavorites(value) {
            selectTab('tab-search');
            $('search-text').value = asText(value);
            search(asText(value));
        },
        makeRequestPlaylist(value) {
            selectTab('tab-search');
            importResults(asText(value), ' (imported playlist).');
        },
        updateSongName(title) {
            const shown = displayText(title);
            if (state.current) {
                state.current = Object.assign({}, state.current, { title: shown });
            }
            showNowPlaying(shown, state.radio ? STATION_NAME : '');
        },
        loadNewVideo(url) {
            const address = asText(url);
            const title = state.current && !state.current.url ? state.current.title : $('now-title').textContent;
            playItem({ title: title === 'Nothing playing' ? titleOfAddress(address) : title, url: address, kind: '' }, null, -1);
        },
        addPlaylistItem(title, id) {
            addToPlaylist(title, id);
            playlistChanged();
        },
        // The player sends "Imported Playlist: <b>name</b>": the name is shown in bold, as text.
        changeTrackBar(text) {
            const bar = $('track-bar');
            const value = asText(text);
            const match = /^([\s\S]*?)<b>([\s\S]*)<\/b>$/.exec(value);
            bar.replaceChildren();
            if (match) {
                bar.append(document.createTextNode(match[1]), element('b', '', match[2]));
            } else {
                bar.textContent = value;
            }
        },
        setVolume(value) {
            setVolumePercent(asText(value));
        },
        getStation(value) {
            const station = parseStation(decodeHostText(value));
            selectTab('tab-radio');
            tuneIn(station.stream, station.name);
        },
    };
}
