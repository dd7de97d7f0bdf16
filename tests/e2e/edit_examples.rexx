/* The examples of the editing and generator reference, each in an
   interpreter of its own: as documented, on their own sounds, and on the
   files other programs write (a 48 kHz 24-bit WAV with a LIST chunk, an
   MP3 at 22050 Hz, an 8-bit WAV at 8000 Hz, a float WAV of three
   channels); every file they write is read back. */
call RxFuncAdd 'WavLoadFuncs', 'Ondul', 'WavLoadFuncs'
call WavLoadFuncs
call testfiles
call example 'test_tone'
call example 'test_tone tone.flac'
call example 'fade_out'
call example 'fade_out rec48.wav rec48_fade.wav'
call example 'fade_out voice.mp3 voice_fade.mp3'
call example 'fade_out old8.wav old8_fade.wav'
call example 'crossfade'
call example 'crossfade rec48.wav voice.mp3 joined.flac'
call example 'crossfade old8.wav multi.wav joined.wav'
call example 'crossfade old8.wav old8.wav old8.wav'
call example 'peak_search'
call example 'peak_search old8.wav'
call example 'peak_search voice.mp3'
call readback 'tone_1khz.wav', 'tone.flac', 'fade_out.wav', 'rec48_fade.wav',,
              'voice_fade.mp3', 'old8_fade.wav', 'crossfade.wav', 'joined.flac',,
              'joined.wav'
call WavDropFuncs
