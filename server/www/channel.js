// The command channel to the player: the page writes the argument into "transmit" and then
// the command word into "detect"; the player polls, runs the command and empties "detect".
// A command is written only while "detect" is empty, so commands wait their turn instead of
// overwriting one the player has not taken yet. The page polls only while commands wait:
// with nothing queued no timer runs.

const POLL_MS = 100;

export function field(formName, fieldName) {
    const form = document.forms[formName];
    return form ? form.elements.namedItem(fieldName) : null;
}

export function fieldValue(formName, fieldName) {
    const element = field(formName, fieldName);
    return element ? element.value : '';
}

export function setFieldValue(formName, fieldName, value) {
    const element = field(formName, fieldName);
    if (element) {
        element.value = value;
    }
}

class Channel {
    constructor(formName, fieldName) {
        this.formName = formName;
        this.fieldName = fieldName;
        this.queue = [];
        this.timer = null;
    }

    // argument: a string for "transmit", or null when the command takes none.
    send(value, argument) {
        this.queue.push({ value, argument: argument === undefined ? null : argument });
        this.pump();
    }

    pump() {
        if (fieldValue(this.formName, this.fieldName) === '' && this.queue.length > 0) {
            const item = this.queue.shift();
            if (item.argument !== null) {
                setFieldValue('player', 'transmit', item.argument);
            }
            setFieldValue(this.formName, this.fieldName, item.value);
        }
        if (this.queue.length > 0 && this.timer === null) {
            this.timer = setTimeout(() => {
                this.timer = null;
                this.pump();
            }, POLL_MS);
        }
    }

    get waiting() {
        return this.queue.length;
    }
}

export const commands = new Channel('player', 'detect');
export const tags = new Channel('form1', 'tags');

export function sendCommand(word, argument) {
    commands.send(word, argument);
}

export function sendTags(text) {
    tags.send(text, null);
}
