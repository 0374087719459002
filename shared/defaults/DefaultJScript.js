//**********************************************************************************************************
//Note: A comment that begins with Cronsage is a functional Cronsage comment: it tells
//the operation wizard about a function or an enumeration, so that the wizard can offer it.
//
//	Usage: //Cronsage:Enum:Name(DisplayedEnum:Value, DisplayedEnum:Value, DisplayedEnum:Value, ....)
//	Usage: //Cronsage:Function:Name(DisplayedParam:Type, DisplayedParam:Type, DisplayedParam:Type, ....)
//
//A function parameter's type is Boolean, Numeric, String, Browse or the name of an enumeration.
//The name in a Function comment must be the name of the scripted function itself.
//Enumerations declared in Cronsage comments can be used as types of function parameters.
//In the names shown, an underscore becomes a space (" ") and a double underscore a dash (" - ").
//**********************************************************************************************************

//############ Enumeration examples (the functions below use them)
//Cronsage:Enum:IconTypes(Information:64, Exclamation:48, Critical:16)
//Cronsage:Enum:FocusTypes(Normal_Focus:1, Normal_No_Focus:4, Minimized_Focus:2, Minimized_No_Focus:6, Maximized_Focus:3, Hidden:0)

//############ Function examples (each can be scheduled as an operation)
//Cronsage:Function:Popup_Window(Message:String, Title:String, Icon:IconTypes)
function Popup_Window(aMessage, aTitle, aIcon) {
	var popup = new ActiveXObject("DEVorad21.Window");
	with (popup) {
		Message = aMessage;
		Icon = aIcon;
		Title = aTitle;
		Visible = true;
	}
	popup = null;
}

//Cronsage:Function:Popup_Window_with_Sound(Message:String, Title:String, Icon:IconTypes, Soundfile:Browse, Loop_Enabled:Boolean, Loop_Times:Numeric)
function Popup_Window_with_Sound(aMessage, aTitle, aIcon, aSoundFile, aLoopEnabled, aLoopTimes) {
	var popup = new ActiveXObject("DEVorad21.Window");
	with (popup) {
		Message = aMessage;
		Icon = aIcon;
		Title = aTitle;
		Visible = true;
	}
	popup = null;
	var sound = new ActiveXObject("VEVozod20.Player");
	sound.FileName = aSoundFile;
	sound.LoopEnabled = aLoopEnabled;
	sound.LoopTimes = aLoopTimes;
	sound.PlaySound();
	sound = null;
}

//Cronsage:Function:Run_Program(Filename:Browse, Params:String, Focus:FocusTypes)
function Run_Program(aFileName, aParams, aFocus) {
	var shell = new ActiveXObject("DEDaroz22.Process");
	shell.Run(aFileName, aParams, aFocus, false);
	shell = null;
}

//Cronsage:Function:Play_Sound(SoundFile:Browse, Loop_Enabled:Boolean, Loop_Times:Numeric)
function Play_Sound(aSoundFile, aLoopEnabled, aLoopTimes) {
	var sound = new ActiveXObject("VEVozod20.Player");
	sound.FileName = aSoundFile;
	sound.LoopEnabled = aLoopEnabled;
	sound.LoopTimes = aLoopTimes;
	sound.PlaySound();
	sound = null;
}

//Cronsage:Function:Open_Website(WebLink:String)
function Open_Website(WebLink) {
	var web = new ActiveXObject("DEDaroz22.Internet");
	web.OpenWebsite(WebLink);
	web = null;
}
