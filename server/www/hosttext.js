// Texts that arrive from the player (page calls, fields) and from links. All of them are
// untrusted: they are shown through textContent only, never parsed as markup.

export function asText(value) {
    return value === undefined || value === null ? '' : String(value);
}

// Undoes the player's URL encoding: "+" is a blank, "%" and one or two upper-case hex digits
// are a byte of UTF-8 text. Codes below 16 are written with a single digit, so "%A" followed
// by a hex digit is ambiguous; two digits are taken where they fit the UTF-8 text.
export function decodeHostText(text) {
    const s = asText(text);
    const bytes = [];
    let pending = 0; // continuation bytes the current UTF-8 character still needs
    const isHex = (c) => /^[0-9A-F]$/.test(c);
    const encoder = new TextEncoder();
    for (let i = 0; i < s.length; i++) {
        const c = s.charAt(i);
        let codes;
        if (c === '+') {
            codes = [32];
        } else if (c === '%' && isHex(s.charAt(i + 1))) {
            const two = isHex(s.charAt(i + 2)) ? parseInt(s.substr(i + 1, 2), 16) : -1;
            const fits = pending > 0
                ? two >= 0x80 && two < 0xc0
                : two >= 0 && (two < 0x80 || (two >= 0xc2 && two < 0xf5));
            if (fits) {
                codes = [two];
                i += 2;
            } else {
                codes = [parseInt(s.charAt(i + 1), 16)];
                i += 1;
            }
        } else {
            codes = Array.from(encoder.encode(c));
        }
        for (const code of codes) {
            if (code >= 0xf0) pending = 3;
            else if (code >= 0xe0) pending = 2;
            else if (code >= 0xc0) pending = 1;
            else if (code >= 0x80 && pending > 0) pending -= 1;
            else pending = 0;
            bytes.push(code);
        }
    }
    return new TextDecoder('utf-8').decode(new Uint8Array(bytes));
}

// Texts the player sends URL-encoded (the radio title) hold only letters, digits, "%" and
// "+"; other texts arrive as they are and are shown unchanged.
export function displayText(text) {
    const s = asText(text);
    return /^[A-Za-z0-9%+]*$/.test(s) && /[%+]/.test(s) ? decodeHostText(s) : s;
}

const ENCODED_FILE_URL = /^file%3A%2F%2F/i;

// The address the media element loads for a playlist address. A page from the player server
// may not load file: URLs, so local files go through the player's private scheme, which
// serves only the files the player itself handed to this page.
export function mediaAddress(url) {
    const text = asText(url).trim();
    let path = null;
    if (ENCODED_FILE_URL.test(text)) {
        // The player's own file URLs: "file://" and the raw path, URL-encoded as a whole.
        path = decodeHostText(text).replace(/^file:\/\//i, '');
    } else if (/^file:\/\//i.test(text)) {
        try {
            path = decodeURIComponent(new URL(text).pathname);
        } catch (e) {
            return null;
        }
    }
    if (path !== null) {
        if (!path.startsWith('/')) {
            return null;
        }
        return 'lyravo-media:' + path.split('/').map(encodeURIComponent).join('/');
    }
    if (/^https?:\/\//i.test(text) || text.startsWith('/')) {
        return text;
    }
    return null;
}

// A title for an address that came without one: its last part, without extension.
export function titleOfAddress(url) {
    let text = asText(url);
    if (ENCODED_FILE_URL.test(text)) {
        text = decodeHostText(text);
    }
    const name = text.replace(/[?#].*$/, '').replace(/\/+$/, '').split('/').pop() || text;
    let title = name;
    try {
        title = decodeURIComponent(name);
    } catch (e) {
        // Not percent-encoded: the name as it is.
    }
    const dot = title.lastIndexOf('.');
    return dot > 0 ? title.slice(0, dot) : title;
}

const VIDEO_EXTENSIONS = /\.(webm|mp4|m4v|mp4v|mpv4|mkv|ogv|mov|qt|avi|flv|wmv|mpg|mpeg|3gp|divx|xvid|vob|ts|mts)$/i;

export function looksLikeVideo(url) {
    let text = asText(url);
    if (ENCODED_FILE_URL.test(text)) {
        text = decodeHostText(text);
    }
    return VIDEO_EXTENSIONS.test(text.replace(/[?#].*$/, ''));
}

export function formatTime(seconds) {
    if (!Number.isFinite(seconds) || seconds < 0) {
        return '0:00';
    }
    const whole = Math.floor(seconds);
    const h = Math.floor(whole / 3600);
    const m = Math.floor((whole % 3600) / 60);
    const s = String(whole % 60).padStart(2, '0');
    return h > 0 ? `${h}:${String(m).padStart(2, '0')}:${s}` : `${m}:${s}`;
}
