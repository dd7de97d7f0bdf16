/* The example of the vocoder reference runs as documented, in an
   interpreter of its own; the files it writes are checked by SoX. */
call examples 'hiss_gate', 'noisy.wav clean.wav'
