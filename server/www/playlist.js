// The playlist and its text form, which the player keeps on disk without reading it
// ("playlistdata" across runs, "saveplaylist"/"recallplaylist" for playlist files).
//
// Text form: a first line naming the format and its version, then one line per entry,
// "title<TAB>address<TAB>kind", lines joined by CR LF. The player adds a CR LF at the end
// when it stores the text.

import { asText } from './hosttext.js';

export const FORMAT_LINE = 'LYRAVO-PLAYLIST 1';

export class PlaylistTextError extends Error {}

// TABs and line breaks inside a title or address would split or shift entries.
function oneField(value) {
    return asText(value).replace(/[\t\r\n]/g, ' ');
}

export function entry(title, url, kind) {
    return { title: oneField(title), url: oneField(url), kind: kind === 'video' ? 'video' : '' };
}

export function playlistText(entries) {
    if (entries.length === 0) {
        return '';
    }
    return [FORMAT_LINE]
        .concat(entries.map((e) => [e.title, e.url, e.kind].join('\t')))
        .join('\r\n');
}

// The entries of a text form; an empty text is an empty list. A text in another format or
// version, or with a line that is not an entry, throws PlaylistTextError.
export function parsePlaylistText(text) {
    const lines = asText(text).split(/\r?\n/);
    while (lines.length > 0 && lines[lines.length - 1].trim() === '') {
        lines.pop();
    }
    if (lines.length === 0) {
        return [];
    }
    if (lines[0] !== FORMAT_LINE) {
        throw new PlaylistTextError('not a playlist of this player version');
    }
    const entries = [];
    for (const line of lines.slice(1)) {
        if (line.trim() === '') {
            continue;
        }
        const fields = line.split('\t');
        if (fields.length < 2 || fields[1] === '') {
            throw new PlaylistTextError('a line without an address');
        }
        entries.push(entry(fields[0], fields[1], fields[2]));
    }
    return entries;
}
